# Debian's default hardening, as dpkg-buildflags gives it (with bindnow), on every optimised
# build: the Release build the package is made from, and the default RelWithDebInfo one the
# tests package and check. A Debug build is left alone (fortify needs the optimiser).
option(VGADEMO_HARDENING "Build with Debian's hardening flags in optimised builds" ON)
if(VGADEMO_HARDENING AND NOT EMSCRIPTEN)
  include(CheckPIESupported)
  check_pie_supported(LANGUAGES CXX)
  set(CMAKE_POSITION_INDEPENDENT_CODE ON)
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options(
    "$<${optimised}:-D_FORTIFY_SOURCE=2;-fstack-protector-strong;-Wformat;-Werror=format-security>")
  add_link_options("$<${optimised}:LINKER:-z,relro;LINKER:-z,now>")
endif()
