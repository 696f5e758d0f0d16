# Each program's tile, its picture on the page and in the user's guide, in tiles/NAME.png:
# docs/NAME.png where there is one, else the last screen of a headless run of the program
# made at build time (cmake/tile_run.cmake). The target vgademo_tiles makes them all.
set(VGADEMO_TILE_DIR ${PROJECT_BINARY_DIR}/tiles)
set(VGADEMO_TILES "")
foreach(program IN LISTS VGADEMO_PROGRAM_TABLE)
  set(tile ${VGADEMO_TILE_DIR}/${program}.png)
  if(EXISTS ${PROJECT_SOURCE_DIR}/docs/${program}.png)
    configure_file(${PROJECT_SOURCE_DIR}/docs/${program}.png ${tile} COPYONLY)
  else()
    add_custom_command(OUTPUT ${tile}
      COMMAND ${CMAKE_COMMAND} -DPROGRAM=$<TARGET_FILE:${program}> -DTILE=${tile}
              -P ${PROJECT_SOURCE_DIR}/cmake/tile_run.cmake
      DEPENDS ${program} ${PROJECT_SOURCE_DIR}/cmake/tile_run.cmake
      COMMENT "Making ${program}'s tile from a headless run")
  endif()
  list(APPEND VGADEMO_TILES ${tile})
endforeach()
add_custom_target(vgademo_tiles ALL DEPENDS ${VGADEMO_TILES})
