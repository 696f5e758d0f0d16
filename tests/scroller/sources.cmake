set(sources feed_test.cpp frame_loop_test.cpp text_test.cpp font_file_test.cpp end_to_end_test.cpp)
