# The package the README's commands make: a Release build of its own, cpack, and then every
# binary it installs (the window's module too) through hardening-check, and the package
# through lintian, which may give notes but no error or warning. Control-flow protection
# is not asked of hardening-check: Debian 12's C start files carry no CET marks, so no
# binary linked here has it, and dpkg-buildflags here does not ask for it either.
#   cmake -DSOURCE=... -DWORK=... -DCPACK=... -DHARDENING_CHECK=... -DLINTIAN=... -P release_package.cmake
foreach(tool HARDENING_CHECK LINTIAN)
  if(NOT EXISTS "${${tool}}")
    message("no ${${tool}} here (scripts/setup.sh test installs it): skipped")
    return()
  endif()
endforeach()
file(REMOVE_RECURSE "${WORK}")
function(step)
  execute_process(COMMAND ${ARGN} WORKING_DIRECTORY "${WORK}" RESULT_VARIABLE failed
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(failed)
    message(FATAL_ERROR "${ARGN} failed:\n${out}\n${err}")
  endif()
  set(out "${out}" PARENT_SCOPE)
endfunction()
file(MAKE_DIRECTORY "${WORK}")
step(${CMAKE_COMMAND} -S "${SOURCE}" -B "${WORK}/build" -G Ninja -DCMAKE_BUILD_TYPE=Release
     -DVGADEMO_TESTS=OFF)
step(${CMAKE_COMMAND} --build "${WORK}/build" -j 4)
step(${CMAKE_COMMAND} -E chdir "${WORK}/build" "${CPACK}" -G DEB)
file(GLOB deb "${WORK}/build/vgademo_*.deb")
step(dpkg-deb -x "${deb}" "${WORK}/root")
file(GLOB binaries "${WORK}/root/usr/bin/*" "${WORK}/root/usr/libexec/vgademo/*")
list(LENGTH binaries count)
if(count LESS 5)
  message(FATAL_ERROR "the package holds too few binaries: ${binaries}")
endif()
set(failures "")
foreach(b ${binaries})
  execute_process(COMMAND "${HARDENING_CHECK}" --nocfprotection "${b}" RESULT_VARIABLE failed
    OUTPUT_VARIABLE out ERROR_VARIABLE err)
  if(failed)
    string(APPEND failures "${out}${err}")
  endif()
endforeach()
execute_process(COMMAND "${LINTIAN}" --fail-on error,warning "${deb}" RESULT_VARIABLE failed
  OUTPUT_VARIABLE out ERROR_VARIABLE err)
if(failed OR out MATCHES "(^|\n)[EW]: ")
  string(APPEND failures "lintian:\n${out}${err}")
endif()
file(REMOVE_RECURSE "${WORK}")
if(failures)
  message(FATAL_ERROR "${failures}")
endif()
