#!/usr/bin/env bash
# Builds vgademo in build/ and runs the four programs one after another: in a window when a
# display is there, else headless, writing a screenshot of each.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build="${VGADEMO_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja ${VGADEMO_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$(nproc)"
shots="$build/screenshots"
mkdir -p "$shots"
for program in scroller triangles picture dots; do
  [[ -x "$build/bin/$program" ]] || continue
  if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    "$build/bin/$program"
  else
    VGADEMO_SCREENSHOT="$shots/$program.png" "$build/bin/$program"
    echo "$program: screenshot in $shots/$program.png"
  fi
done
