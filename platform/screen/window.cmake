# The window presenter's sources (SDL2), or the stand-in that refuses to open one. The
# layout, the keyboard and the pacing need no SDL, so tests, benchmarks and the browser
# presenter have them either way.
set(window_common_sources window_layout.cpp keyboard.cpp pacing.cpp)
if(VGADEMO_WINDOW)
  set(window_sources window_sdl.cpp ${window_common_sources})
  set(window_deps SDL2::SDL2 vgademo_dos)
else()
  set(window_sources window_none.cpp ${window_common_sources})
  set(window_deps vgademo_dos)
endif()
