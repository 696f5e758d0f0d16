# Run by `cmake --install` (and cpack): writes the template SOURCE with the install's own
# paths (@VGADEMO_PREFIX@, @VGADEMO_PROGRAM_DIR@, @VGADEMO_DATA_DIR@, @VGADEMO_DOC_DIR@) and
# its date and version into DESTINATION (under the prefix) as NAME, compressed with
# gzip -9n when GZIP is on, as Debian wants manual pages and changelogs.
# Set by the caller: SOURCE DESTINATION NAME GZIP WORK, and the relative folders, the
# date and the version.
set(VGADEMO_PREFIX "${CMAKE_INSTALL_PREFIX}")
set(VGADEMO_PROGRAM_DIR "${CMAKE_INSTALL_PREFIX}/${PROGRAM_DIR}")
set(VGADEMO_DATA_DIR "${CMAKE_INSTALL_PREFIX}/${DATA_DIR}")
set(VGADEMO_DOC_DIR "${CMAKE_INSTALL_PREFIX}/${DOC_DIR}")
# A folder of this install's own: installs into other places may run beside it.
string(SHA1 destination_hash "$ENV{DESTDIR}|${CMAKE_INSTALL_PREFIX}")
set(WORK "${WORK}/${destination_hash}")
file(REMOVE_RECURSE "${WORK}")
configure_file("${SOURCE}" "${WORK}/${NAME}" @ONLY)
set(written "${WORK}/${NAME}")
if(GZIP)
  execute_process(COMMAND gzip -9n "${WORK}/${NAME}" RESULT_VARIABLE failed)
  if(failed)
    message(FATAL_ERROR "gzip could not compress ${WORK}/${NAME}")
  endif()
  set(written "${WORK}/${NAME}.gz")
endif()
file(INSTALL "${written}" DESTINATION "${CMAKE_INSTALL_PREFIX}/${DESTINATION}")
file(REMOVE_RECURSE "${WORK}")
