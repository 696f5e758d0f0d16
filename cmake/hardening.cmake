# Debian's default hardening, as dpkg-buildflags gives it (with bindnow), on every optimised
# build: the Release build the package is made from, and the default RelWithDebInfo one the
# tests package and check. A Debug build is left alone (fortify needs the optimiser).
option(VGADEMO_HARDENING "Build with Debian's hardening flags in optimised builds" ON)
if(VGADEMO_HARDENING AND NOT EMSCRIPTEN)
  set(optimised "$<CONFIG:Release,RelWithDebInfo,MinSizeRel>")
  add_compile_options(
    "$<${optimised}:-D_FORTIFY_SOURCE=2;-fstack-protector-strong;-Wformat;-Werror=format-security>")
  add_link_options("$<${optimised}:LINKER:-z,relro;LINKER:-z,now>")
  # PIE as Debian's compilers make it by default: -fPIE for what goes into an executable
  # (not -fPIC, whose calls through the PLT made the drawing benchmarks up to 1.8 times
  # slower), -pie
  # for the executable; the window's module, and what goes into it, keep CMake's -fPIC.
  set(type "$<TARGET_PROPERTY:TYPE>")
  set(pic "$<OR:$<IN_LIST:${type},SHARED_LIBRARY;MODULE_LIBRARY>,$<BOOL:$<TARGET_PROPERTY:POSITION_INDEPENDENT_CODE>>>")
  add_compile_options("$<$<NOT:${pic}>:-fPIE>")
  add_link_options("$<$<STREQUAL:${type},EXECUTABLE>:-pie>")
endif()
