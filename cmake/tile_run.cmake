# A program's tile: its last screen, headless on the virtual clock at a fixed time of day
# (the same picture every build), in nothing of the caller's environment but PATH, reading
# an empty console.
#   cmake -DPROGRAM=<binary> -DTILE=<png> -P tile_run.cmake
get_filename_component(dir "${TILE}" DIRECTORY)
file(MAKE_DIRECTORY "${dir}")
file(WRITE "${TILE}.input" "")
execute_process(
  COMMAND env -i "PATH=$ENV{PATH}" VGADEMO_DISPLAY=headless VGADEMO_CLOCK=virtual
          VGADEMO_SPEED=max VGADEMO_TIME=12:00:00.00 "VGADEMO_SCREENSHOT=${TILE}.new.png"
          "${PROGRAM}"
  INPUT_FILE "${TILE}.input"
  RESULT_VARIABLE code
  OUTPUT_VARIABLE out
  ERROR_VARIABLE err)
file(REMOVE "${TILE}.input")
if(NOT code EQUAL 0 OR NOT EXISTS "${TILE}.new.png")
  file(REMOVE "${TILE}.new.png")
  message(FATAL_ERROR "${PROGRAM} made no tile (exit code ${code}): ${out}${err}")
endif()
file(RENAME "${TILE}.new.png" "${TILE}")
