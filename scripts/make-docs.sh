#!/usr/bin/env bash
# Regenerates the README's pictures in docs/ from the programs themselves: a recording of
# the scroller's whole run and the last screen of each other program. Headless on the
# virtual clock at a fixed time of day, so the random triangles and dots come out the
# same every time.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build="${VGADEMO_BUILD_DIR:-build}"
source scripts/jobs.sh
cmake -S . -B "$build" -G Ninja ${VGADEMO_CMAKE_ARGS:-} >/dev/null
mapfile -t programs <programs.txt
cmake --build "$build" -j "$jobs" --target "${programs[@]}"
mkdir -p docs
export VGADEMO_DISPLAY=headless VGADEMO_CLOCK=virtual VGADEMO_SPEED=1 VGADEMO_TIME=12:00:00.00
unset VGADEMO_DRIVE_C VGADEMO_ADAPTER VGADEMO_HEAP VGADEMO_RECORD VGADEMO_SCREENSHOT
VGADEMO_RECORD=docs/scroller.gif "$build/bin/scroller"
# The browser page's tile of the scroller: the recording's 701st picture.
convert "docs/scroller.gif[0-700]" -coalesce -delete 0--2 -strip docs/scroller.png
for program in "${programs[@]}"; do
  [[ $program == scroller ]] || VGADEMO_SCREENSHOT="docs/$program.png" "$build/bin/$program"
done
ls -l docs
