# Warnings as errors on our own code only.
function(vgademo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra -Werror)
endfunction()

# A library of ours: vgademo_library(name SOURCES ... DEPS ...)
function(vgademo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  vgademo_warnings(${name})
endfunction()

# A program: vgademo_program(name SOURCES main.cpp DEPS lib)
function(vgademo_program name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  vgademo_warnings(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  if(EMSCRIPTEN)
    vgademo_web_module(${name})
  endif()
endfunction()

# A test binary: vgademo_test(name SOURCES ... DEPS ... [PROPERTIES prop value ...])
# PROPERTIES are further CTest properties of its tests (e.g. RUN_SERIAL). The test kit
# knows the source and build trees from its own compile definitions, so tests need no
# environment of their own.
function(vgademo_test name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS;PROPERTIES" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS} vgademo_testkit GTest::gtest_main GTest::gmock)
  vgademo_warnings(${name})
  if(ARG_PROPERTIES)
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}."
      PROPERTIES ${ARG_PROPERTIES})
  else()
    gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 TEST_PREFIX "${name}.")
  endif()
endfunction()
