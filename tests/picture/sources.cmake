set(sources main_line_test.cpp end_to_end_test.cpp)
