# The Debian package: `cpack -G DEB` in a Release build makes vgademo_VERSION_ARCH.deb,
# installing under /usr. Its dependencies are those of the built programs, as
# dpkg-shlibdeps finds them (SDL2 only when the window is built); ffmpeg, which only the
# video recordings need, is recommended.
set(CPACK_GENERATOR DEB)
set(CPACK_PACKAGE_NAME vgademo)
set(CPACK_PACKAGE_VENDOR vgademo)
set(CPACK_PACKAGE_CONTACT "vgademo maintainers <vgademo@localhost>")
set(CPACK_PACKAGE_DESCRIPTION_SUMMARY
  "four full-screen graphics programs of the VGA era, in a window or headless")
set(CPACK_PACKAGE_DESCRIPTION
  "A text scroller, random triangles, a picture faded in and bouncing dots, run on a small\n\
emulated PC with a VGA adapter, in a window or headless, with screenshots and recordings.\n\
One command, vgademo, runs them.")
set(CPACK_PACKAGING_INSTALL_PREFIX /usr)
set(CPACK_STRIP_FILES ON)
set(CPACK_DEBIAN_FILE_NAME DEB-DEFAULT)
set(CPACK_DEBIAN_PACKAGE_SECTION games)
set(CPACK_DEBIAN_PACKAGE_SHLIBDEPS ON)
set(CPACK_DEBIAN_PACKAGE_RECOMMENDS ffmpeg)
include(CPack)
