# The window presenter's sources (SDL2), or the stand-in that refuses to open one.
if(VGADEMO_WINDOW)
  set(window_sources window_none.cpp)
  set(window_deps)
else()
  set(window_sources window_none.cpp)
  set(window_deps)
endif()
