set(sources subdivision_test.cpp show_test.cpp dialogue_test.cpp end_to_end_test.cpp)
