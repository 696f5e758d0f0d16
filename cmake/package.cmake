# The Debian package: `cpack -G DEB` in a Release build makes vgademo_VERSION_ARCH.deb,
# installing under /usr. Its dependencies are those of the built programs, as
# dpkg-shlibdeps finds them (SDL2 only when the window is built); ffmpeg, which only the
# video recordings need, is recommended. Its changelog and copyright are in cmake/debian/.
# The Maintainer is whoever builds it for a distribution: DEBFULLNAME and DEBEMAIL, as
# Debian's tools take them, when set at the first configure.
set(maintainer "vgademo developers <dev@vgademo.invalid>")
if(DEFINED ENV{DEBEMAIL} AND NOT "$ENV{DEBEMAIL}" STREQUAL "")
  set(maintainer "$ENV{DEBEMAIL}")
  if(DEFINED ENV{DEBFULLNAME} AND NOT "$ENV{DEBFULLNAME}" STREQUAL "")
    set(maintainer "$ENV{DEBFULLNAME} <$ENV{DEBEMAIL}>")
  endif()
endif()
set(VGADEMO_MAINTAINER "${maintainer}" CACHE STRING
  "The Debian package's Maintainer: Name <address>")
if(NOT VGADEMO_MAINTAINER MATCHES "^[^<>]+ <[^<>@ ]+@[^<>@ ]+\\.[^<>@ ]+>$")
  message(FATAL_ERROR "VGADEMO_MAINTAINER should be 'Name <user@host.domain>', not "
    "'${VGADEMO_MAINTAINER}'")
endif()

set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vgademo)
set(CPACK_PACKAGE_VENDOR vgademo)
set(CPACK_PACKAGE_CONTACT "${VGADEMO_MAINTAINER}")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "${VGADEMO_PROGRAM_COUNT} full-screen graphics programs of the VGA era, in a window or headless")
set(CPACK_PACKAGE_DESCRIPTION
  "${VGADEMO_PROGRAM_COUNT_CAPS} full-screen graphics programs of the VGA era, run on a small\n\
emulated PC with a VGA adapter, in a window or headless, with screenshots and\n\
recordings. One command, vgademo, runs them (vgademo list names them).")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
# Graphics, not games: nothing is played or won, and so the command stays in bin/.
set(CPACK_DEBIAN_PACKAGE_SECTION graphics)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
include(CPack)
