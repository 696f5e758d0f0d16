# The browser build (emscripten, through scripts/web.sh): the programs as one WebAssembly
# module, drive C: preloaded into the in-memory file system at /disk. No SDL2, libpng or
# giflib: emscripten's ports of them download at build time. The page shows the screen,
# and puts the screenshot the module takes (the native one's code) in a PNG file itself.
set(VGADEMO_WINDOW OFF CACHE BOOL "" FORCE)
set(VGADEMO_TESTS OFF CACHE BOOL "" FORCE)
set(VGADEMO_BENCH OFF CACHE BOOL "" FORCE)
set(VGADEMO_FUZZ OFF CACHE BOOL "" FORCE)
set(VGADEMO_BUNDLED_DISK_DIR "${VGADEMO_DISK_DIR}")
set(VGADEMO_DISK_DIR "/disk")
# libc++ 13 lacks a few C++20 parts the code uses; std_compat.h stands in for them.
add_compile_options(-fexceptions -isystem ${PROJECT_SOURCE_DIR}/cmake/compat
                    "SHELL:-include ${PROJECT_SOURCE_DIR}/cmake/compat/std_compat.h")
add_link_options(-fexceptions)
# CMake knows no whole-archive linking for emscripten; its linker takes the usual flags
# (a program's routines are linked whole, so the entry they name is there).
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE
  "LINKER:--whole-archive" "<LINK_ITEM>" "LINKER:--no-whole-archive")
set(CMAKE_LINK_LIBRARY_USING_WHOLE_ARCHIVE_SUPPORTED TRUE)

# A program as a module of the site: name.js, name.wasm and name.data (drive C:).
# ASYNCIFY lets the clock's waits return to the browser and resume from a timer. The
# memory grows: the picture drawn at a large screen's device size needs tens of MB.
function(vgademo_web_module name)
  set_target_properties(${name} PROPERTIES RUNTIME_OUTPUT_DIRECTORY ${PROJECT_BINARY_DIR}/site)
  # The console reads the page's typed lines (web/console_in.cpp).
  target_sources(${name} PRIVATE ${PROJECT_SOURCE_DIR}/web/console_in.cpp)
  target_link_options(${name} PRIVATE
    -sASYNCIFY -sASYNCIFY_STACK_SIZE=65536 -sALLOW_MEMORY_GROWTH
    -sMODULARIZE -sEXPORT_NAME=createProgram -sENVIRONMENT=web
    -sEXIT_RUNTIME -sFORCE_FILESYSTEM -sEXPORTED_RUNTIME_METHODS=FS,ENV
    "SHELL:--preload-file ${VGADEMO_BUNDLED_DISK_DIR}@/disk")
  set_property(TARGET ${name} APPEND PROPERTY LINK_DEPENDS ${VGADEMO_BUNDLED_DISK_DIR})
endfunction()
