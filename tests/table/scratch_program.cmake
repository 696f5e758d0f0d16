# A program added as a person adds one, in a scratch copy of the tree: a copy of dots
# under a new name (its folder, its files renamed) and its line in programs.txt, nothing
# else. The copy builds, `vgademo list` names the program, it runs headless, its tile is
# made by a headless run, the generic tests (end to end, the window's module, the soak,
# the layer rule, the table's) run over it and pass, and the page lists it.
#   cmake -DSOURCE=<tree> -DWORK=<scratch> -DWINDOW=ON|OFF -DCTEST=<ctest> -P scratch_program.cmake
cmake_minimum_required(VERSION 3.25)
set(name bounce)
file(REMOVE_RECURSE "${WORK}")
file(MAKE_DIRECTORY "${WORK}/src")
file(GLOB top RELATIVE "${SOURCE}" "${SOURCE}/*")
foreach(entry ${top})
  if(entry MATCHES "^(build.*|\\..*)$")
    continue()
  endif()
  if(IS_DIRECTORY "${SOURCE}/${entry}")
    file(COPY "${SOURCE}/${entry}" DESTINATION "${WORK}/src" PATTERN node_modules EXCLUDE)
  else()
    file(COPY "${SOURCE}/${entry}" DESTINATION "${WORK}/src")
  endif()
endforeach()
set(tree "${WORK}/src")

# The new program: dots' folder, every "dots" in it (files, namespace, targets) the new name.
file(MAKE_DIRECTORY "${tree}/${name}")
file(GLOB files RELATIVE "${tree}/dots" "${tree}/dots/*")
foreach(f ${files})
  file(READ "${tree}/dots/${f}" text)
  string(REPLACE "dots" "${name}" text "${text}")
  string(REPLACE "dots" "${name}" to "${f}")
  file(WRITE "${tree}/${name}/${to}" "${text}")
endforeach()
file(APPEND "${tree}/programs.txt" "${name}\n")

function(step)
  execute_process(COMMAND ${ARGN} RESULT_VARIABLE failed OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(failed)
    message(FATAL_ERROR "${ARGN}:\n${out}${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()

set(build "${WORK}/build")
step(${CMAKE_COMMAND} -S "${tree}" -B "${build}" -G Ninja -DCMAKE_BUILD_TYPE=Debug
  -DVGADEMO_TESTS=ON -DVGADEMO_BENCH=OFF -DVGADEMO_WINDOW=${WINDOW})
step(${CMAKE_COMMAND} --build "${build}" -j 4 --target vgademo ${name} vgademo_tiles e2e_tests
  soak_tests table_tests)

step("${build}/bin/vgademo" list)
if(NOT out MATCHES "\n${name} +250 coloured ${name} bouncing inside a striped box\n")
  message(FATAL_ERROR "vgademo list does not name ${name}:\n${out}")
endif()
step(env VGADEMO_DISPLAY=headless "VGADEMO_SCREENSHOT=${WORK}/${name}.png" "${build}/bin/${name}")
if(NOT EXISTS "${WORK}/${name}.png" OR NOT EXISTS "${build}/tiles/${name}.png")
  message(FATAL_ERROR "${name} left no screenshot, or has no tile")
endif()

# The generic tests, each over the table: the new program's cases are there, and pass.
step("${CTEST}" --test-dir "${build}" -N -R "^soak_tests\\.")
if(NOT out MATCHES "${name}")
  message(FATAL_ERROR "the soak leaves ${name} out:\n${out}")
endif()
step("${CTEST}" --test-dir "${build}" -j 4 --output-on-failure
  -R "^(e2e_tests|soak_tests|table_tests)\\.|^layers\\.")

# The page: its list of programs and a tile for each.
find_program(EMCMAKE emcmake)
if(EMCMAKE AND EXISTS /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake)
  set(ENV{NODE_PATH} /usr/share/nodejs)
  step(${CMAKE_COMMAND} -S "${tree}" -B "${WORK}/build-web" -G Ninja
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake
    -DVGADEMO_TILE_DIR=${build}/tiles)
  file(READ "${WORK}/build-web/site/programs.js" programs)
  if(NOT programs MATCHES "\"${name}\"\\];")
    message(FATAL_ERROR "the page's programs leave ${name} out: ${programs}")
  endif()
  step(${CMAKE_COMMAND} --build "${WORK}/build-web" --target ${name}_tile)
  if(NOT EXISTS "${WORK}/build-web/site/${name}.png")
    message(FATAL_ERROR "the page has no tile of ${name}")
  endif()
else()
  message(STATUS "no emscripten here: the page's part is not checked")
endif()
file(REMOVE_RECURSE "${WORK}")
