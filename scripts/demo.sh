#!/usr/bin/env bash
# Builds the programs and the vgademo command in build/, then shows the programs one
# after another (`vgademo demo`: those of programs.txt, in its order): in a window when a
# display is there (Esc or closing the window stops the demo), else headless, writing a
# screenshot of each into build/screenshots/ and saying where.
#
# VGADEMO_BUILD_DIR picks another build directory, VGADEMO_CMAKE_ARGS adds configure
# arguments. The programs' own VGADEMO_* settings pass through: VGADEMO_DISPLAY=headless
# is obeyed with a display there, and a VGADEMO_SCREENSHOT or VGADEMO_RECORD of FILE
# becomes one file per program beside it (PROGRAM-FILE), relative
# paths taken from where the script was started.
set -euo pipefail
caller="$PWD"
cd "$(dirname "$0")/.."
scripts/setup.sh
build="${VGADEMO_BUILD_DIR:-build}"
source scripts/jobs.sh
configure=()
# A first configure leaves the tests out: they need packages the demo does not.
[[ -f "$build/CMakeCache.txt" ]] || configure+=(-DVGADEMO_TESTS=OFF)
# shellcheck disable=SC2086  # VGADEMO_CMAKE_ARGS is a list of words
cmake -S . -B "$build" -G Ninja "${configure[@]}" ${VGADEMO_CMAKE_ARGS:-} >/dev/null
mapfile -t programs <programs.txt
cmake --build "$build" -j "$jobs" --target vgademo "${programs[@]}"
bin="$(cd "$build" && pwd)/bin"

shots=""
if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" || "${VGADEMO_DISPLAY:-}" == headless ]] ||
  ! grep -q '^VGADEMO_WINDOW:BOOL=ON$' "$build/CMakeCache.txt"; then
  if [[ -z "${VGADEMO_SCREENSHOT:-}${VGADEMO_RECORD:-}" ]]; then
    shots="$(cd "$build" && pwd)/screenshots"
    mkdir -p "$shots"
    export VGADEMO_SCREENSHOT="$shots/screen.png"
  fi
fi

cd "$caller"
"$bin/vgademo" demo
[[ -z $shots ]] || echo "demo: screenshots in $shots/ (${programs[*]/%/-screen.png})"
