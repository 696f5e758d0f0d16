# Configures the source tree as on a machine without SDL2: the run must stop and name
# both ways on, the package to install and the build without the window.
#   cmake -DSOURCE=... -DWORK=... -P configure_without_sdl2.cmake
file(REMOVE_RECURSE "${WORK}")
execute_process(
  COMMAND ${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}" -DCMAKE_DISABLE_FIND_PACKAGE_SDL2=ON
          -DVGADEMO_TESTS=OFF
  RESULT_VARIABLE result OUTPUT_VARIABLE out ERROR_VARIABLE err)
file(REMOVE_RECURSE "${WORK}")
string(REGEX REPLACE "[ \n]+" " " said "${err}")
if(result EQUAL 0)
  message(FATAL_ERROR "configure without SDL2 succeeded:\n${out}")
endif()
foreach(needed "libsdl2-dev" "-DVGADEMO_WINDOW=OFF")
  string(FIND "${said}" "${needed}" at)
  if(at EQUAL -1)
    message(FATAL_ERROR "configure without SDL2 did not say ${needed}:\n${err}")
  endif()
endforeach()
