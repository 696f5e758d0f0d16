#!/usr/bin/env bash
# Builds the four programs in build/ and shows them one after another, in the order
# scroller, triangles, picture, dots: in a window when a display is there (Esc or closing
# the window stops the demo), else headless, writing a screenshot of each and saying where.
#
# VGADEMO_BUILD_DIR picks another build directory, VGADEMO_CMAKE_ARGS adds configure
# arguments; the programs' own VGADEMO_* settings pass through.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh
build="${VGADEMO_BUILD_DIR:-build}"
configure=()
# A first configure leaves the tests out: they need packages the demo does not.
[[ -f "$build/CMakeCache.txt" ]] || configure+=(-DVGADEMO_TESTS=OFF)
# shellcheck disable=SC2086  # VGADEMO_CMAKE_ARGS is a list of words
cmake -S . -B "$build" -G Ninja "${configure[@]}" ${VGADEMO_CMAKE_ARGS:-} >/dev/null
programs=(scroller triangles picture dots)
cmake --build "$build" --target "${programs[@]}"

window=no
if [[ -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]] &&
  grep -q '^VGADEMO_WINDOW:BOOL=ON$' "$build/CMakeCache.txt"; then
  window=yes
fi
shots="$(cd "$build" && pwd)/screenshots"

for program in "${programs[@]}"; do
  code=0
  if [[ $window == yes ]]; then
    VGADEMO_DISPLAY=window "$build/bin/$program" || code=$?
  else
    mkdir -p "$shots"
    VGADEMO_DISPLAY=headless VGADEMO_SCREENSHOT="$shots/$program.png" \
      "$build/bin/$program" || code=$?
  fi
  case $code in
    0)
      [[ $window == yes ]] || echo "$program: screenshot in $shots/$program.png"
      ;;
    130)
      echo "demo: stopped in $program" >&2
      exit 130
      ;;
    *)
      echo "demo: $program ended with exit code $code" >&2
      exit "$code"
      ;;
  esac
done
