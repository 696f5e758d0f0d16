# The live room's sources. The live screen, the keyboard, the pacing and the reading of
# the page's events are the same in every build (the window's, the page's, one without a
# window), so the native tests reach them all. The window's layout and the hint's drawing
# are a library of their own, for the SDL back end, the page, the tests and the
# benchmarks. With
# the window, SDL2 is linked only into the module vgademo-window.so (sdl_backend.cpp and
# the layout), which window_module.cpp loads when a window opens: a headless run maps no
# SDL library. The module goes beside the programs (bin/ here, libexec/vgademo/ when
# installed) and takes nothing from the executable: the live screen hands it all it needs.
set(live_sources live/live_screen.cpp live/keyboard.cpp live/pacing.cpp live/page_events.cpp)

vgademo_library(vgademo_window_layout SOURCES live/layout.cpp live/hint.cpp DEPS)
set_target_properties(vgademo_window_layout PROPERTIES POSITION_INDEPENDENT_CODE ON)

if(EMSCRIPTEN)
  list(APPEND live_sources live/web_backend.cpp)
  set(live_deps vgademo_window_layout)
elseif(VGADEMO_WINDOW)
  list(APPEND live_sources live/window_module.cpp)
  set(live_deps ${CMAKE_DL_LIBS} vgademo_window_layout)

  add_library(vgademo_window MODULE live/sdl_backend.cpp)
  target_include_directories(vgademo_window PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(vgademo_window PRIVATE vgademo_window_layout SDL2::SDL2 vgademo_window_icon)
  # Everything it names must be its own, SDL's or the run-times': nothing of the program.
  # (A sanitizer's run-time is the program's, so there the check is off.)
  if(NOT VGADEMO_SANITIZE)
    target_link_options(vgademo_window PRIVATE LINKER:-z,defs)
  endif()
  # Its one entry point is all it shows.
  target_link_options(vgademo_window PRIVATE LINKER:--exclude-libs,ALL)
  vgademo_warnings(vgademo_window)
  set_target_properties(vgademo_window PROPERTIES
    OUTPUT_NAME vgademo-window PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${VGADEMO_BUILD_OUTPUT}
    CXX_VISIBILITY_PRESET hidden VISIBILITY_INLINES_HIDDEN ON)
  install(TARGETS vgademo_window LIBRARY DESTINATION ${VGADEMO_INSTALL_PROGRAM_DIR})
else()
  list(APPEND live_sources live/window_none.cpp)
  set(live_deps vgademo_window_layout)
endif()
