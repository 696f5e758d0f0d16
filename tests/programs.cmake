# The four programs' tests in one binary: each program's globals live in a namespace of
# its own, so all four link together. Each program's folder lists its own sources.
set(program_test_sources "")
set(program_test_deps "")
foreach(program scroller triangles picture dots)
  include(${CMAKE_CURRENT_LIST_DIR}/${program}/sources.cmake)
  foreach(source ${sources})
    list(APPEND program_test_sources ${program}/${source})
  endforeach()
  list(APPEND program_test_deps ${program}_routines)
endforeach()
# What every program shares: a run started anywhere.
list(APPEND program_test_sources start_test.cpp)
vgademo_test(programs_tests
  SOURCES ${program_test_sources}
  DEPS ${program_test_deps} picture_landscape vgademo_platform)
target_compile_definitions(programs_tests PRIVATE
  SCROLLER_GOLDEN_SCREEN="${CMAKE_CURRENT_LIST_DIR}/scroller/final_screen.png")
# The end-to-end tests run the built programs.
add_dependencies(programs_tests scroller triangles picture dots)
