# Warnings on our own code only; errors only where asked for (VGADEMO_WERROR, as CI does).
# GCC 12's optimiser warns of overlapping copies inside std::string's own concatenation
# (a known false alarm of that release, on code that is fine): that warning is off there.
function(vgademo_warnings target)
  target_compile_options(${target} PRIVATE -Wall -Wextra $<$<BOOL:${VGADEMO_WERROR}>:-Werror>
    $<$<AND:$<CXX_COMPILER_ID:GNU>,$<VERSION_LESS:$<CXX_COMPILER_VERSION>,13>>:-Wno-restrict>)
endfunction()

# Where the build puts the programs, the command and the window's module, found there by
# each other: one folder whatever the configuration ($<1:> keeps a multi-config generator
# from adding a folder of the configuration's name).
set(VGADEMO_BUILD_OUTPUT "$<1:${PROJECT_BINARY_DIR}/bin>")

# A library of ours: vgademo_library(name SOURCES ... DEPS ...)
function(vgademo_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR})
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  vgademo_warnings(${name})
endfunction()

# Where an install puts things, relative to its prefix. The programs are private to the
# `vgademo` command, so only it goes on the PATH: they are in libexec, for programs that
# other programs run (and there the window's module is no library for ldconfig).
set(VGADEMO_INSTALL_PROGRAM_DIR libexec/vgademo)
set(VGADEMO_INSTALL_DATA_DIR share/vgademo)
set(VGADEMO_INSTALL_DOC_DIR share/doc/vgademo)

# A program: vgademo_program(name [TOOL] SUMMARY "one line" SOURCES main.cpp DEPS lib)
# One of the programs is installed; its main.cpp gets the line as VGADEMO_PROGRAM_SUMMARY
# (for --help), and the front end gets every program and its line from the global
# property VGADEMO_PROGRAMS. A TOOL (a generator of the bundled files) is neither.
function(vgademo_program name)
  cmake_parse_arguments(ARG "TOOL" "SUMMARY" "SOURCES;DEPS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_DEPS})
  vgademo_warnings(${name})
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${VGADEMO_BUILD_OUTPUT})
  if(NOT ARG_TOOL)
    target_compile_definitions(${name} PRIVATE VGADEMO_PROGRAM_SUMMARY="${ARG_SUMMARY}")
    install(TARGETS ${name} RUNTIME DESTINATION ${VGADEMO_INSTALL_PROGRAM_DIR})
    set_property(GLOBAL APPEND PROPERTY VGADEMO_PROGRAMS "${name}")
    set_property(GLOBAL PROPERTY VGADEMO_SUMMARY_${name} "${ARG_SUMMARY}")
  endif()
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
