# The programs' own tests in one binary: each program's globals live in a namespace of
# its own, so they all link together. Each program's test folder (tests/NAME, where
# there is one) lists its own sources.
set(program_test_sources "")
set(program_test_deps "")
foreach(program IN LISTS VGADEMO_PROGRAM_TABLE)
  if(NOT EXISTS ${CMAKE_CURRENT_LIST_DIR}/${program}/sources.cmake)
    continue()
  endif()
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
add_dependencies(programs_tests ${VGADEMO_PROGRAM_TABLE})
