#!/usr/bin/env bash
# Builds vgademo with its tests in build/ and runs every test. The window tests need an X
# display: without one they run under a virtual X server.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
build="${VGADEMO_BUILD_DIR:-build}"
cmake -S . -B "$build" -G Ninja -DVGADEMO_TESTS=ON -DVGADEMO_BENCH=ON ${VGADEMO_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$(nproc)"
run=(ctest --test-dir "$build" --output-on-failure -j "$(nproc)")
if [[ -z "${DISPLAY:-}" ]]; then
  xvfb-run -a -s "-screen 0 1920x1080x24" "${run[@]}"
else
  "${run[@]}"
fi
