set(sources step_test.cpp scene_test.cpp end_to_end_test.cpp)
