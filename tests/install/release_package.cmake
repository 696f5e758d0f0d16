# The package the README's commands make: a Release build of its own, cpack, and then every
# binary it installs (the window's module too) through hardening-check, and the package
# through lintian, which may give notes but no error or warning. Control-flow protection
# is not asked of hardening-check: Debian 12's C start files carry no CET marks, so no
# binary linked here has it, and dpkg-buildflags here does not ask for it either. The
# window's module has no call whose buffer's size the compiler knows (its copies are the
# standard library's, into memory of a size known only when it runs), so there is nothing
# fortify can check and hardening-check calls it unfortified: for it, that its sources
# were compiled with -D_FORTIFY_SOURCE=2 is checked instead.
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
     -DVGADEMO_TESTS=OFF -DCMAKE_EXPORT_COMPILE_COMMANDS=ON)
step(${CMAKE_COMMAND} --build "${WORK}/build" -j 4)
step(${CMAKE_COMMAND} -E chdir "${WORK}/build" "${CPACK}" -G DEB)
file(GLOB deb "${WORK}/build/vgademo_*.deb")
step(dpkg-deb -x "${deb}" "${WORK}/root")
file(GLOB binaries "${WORK}/root/usr/bin/*" "${WORK}/root/usr/libexec/vgademo/*")
# Each program's line beside it (NAME.summary) is text.
list(FILTER binaries EXCLUDE REGEX "\\.summary$")
list(LENGTH binaries count)
if(count LESS 5)
  message(FATAL_ERROR "the package holds too few binaries: ${binaries}")
endif()
set(failures "")
file(READ "${WORK}/build/compile_commands.json" commands)
string(JSON count LENGTH "${commands}")
math(EXPR last "${count} - 1")
set(module_sources 0)
foreach(i RANGE ${last})
  string(JSON command GET "${commands}" ${i} command)
  if(command MATCHES "vgademo_window\\.dir/")
    math(EXPR module_sources "${module_sources} + 1")
    if(NOT command MATCHES " -D_FORTIFY_SOURCE=2 ")
      string(APPEND failures "the window's module compiled without fortify:\n${command}\n")
    endif()
  endif()
endforeach()
if(module_sources EQUAL 0)
  string(APPEND failures "no source of the window's module in compile_commands.json\n")
endif()
foreach(b ${binaries})
  set(unasked --nocfprotection)
  if(b MATCHES "/vgademo-window\\.so$")
    list(APPEND unasked --nofortify)
  endif()
  execute_process(COMMAND "${HARDENING_CHECK}" ${unasked} "${b}" RESULT_VARIABLE failed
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
