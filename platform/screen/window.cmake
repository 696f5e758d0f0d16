# The window presenter's sources, or the stand-in that refuses to open one. The layout,
# the keyboard and the pacing need no SDL, so tests, benchmarks and the browser presenter
# have them either way. With the window, SDL2 is linked only into the module
# vgademo-window.so (window_sdl.cpp), which window_module.cpp loads when a window opens:
# a headless run maps no SDL library. The module goes beside the programs (bin/ here,
# libexec/vgademo/ when installed) and takes the platform's state and the rest from the
# executable, which therefore exports its symbols.
set(window_common_sources window_layout.cpp keyboard.cpp pacing.cpp)
if(VGADEMO_WINDOW)
  set(window_sources window_module.cpp ${window_common_sources})
  set(window_deps vgademo_dos ${CMAKE_DL_LIBS})

  # The SDL-free parts are built into the module as well, since a program that never opens
  # a window links none of them; where the executable has them, its own are the ones used.
  add_library(vgademo_window MODULE window_sdl.cpp ${window_common_sources})
  target_include_directories(vgademo_window PRIVATE ${PROJECT_SOURCE_DIR})
  target_link_libraries(vgademo_window PRIVATE SDL2::SDL2 vgademo_window_icon)
  vgademo_warnings(vgademo_window)
  set_target_properties(vgademo_window PROPERTIES
    OUTPUT_NAME vgademo-window PREFIX "" SUFFIX ".so"
    LIBRARY_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/bin)
  install(TARGETS vgademo_window LIBRARY DESTINATION ${VGADEMO_INSTALL_PROGRAM_DIR})
else()
  set(window_sources window_none.cpp ${window_common_sources})
  set(window_deps vgademo_dos)
endif()
