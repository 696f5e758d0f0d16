# The window presenter's sources (SDL2), or the stand-in that refuses to open one. The
# layout and scaling need no SDL, so tests and benchmarks have them either way.
if(VGADEMO_WINDOW)
  set(window_sources window_sdl.cpp window_layout.cpp)
  set(window_deps SDL2::SDL2 vgademo_dos)
else()
  set(window_sources window_none.cpp window_layout.cpp)
  set(window_deps)
endif()
