#!/usr/bin/env bash
# Builds vgademo with its tests in build/ and runs every test. The window tests start X
# servers of their own (Xvfb) at the sizes they assert: never the user's desktop, whatever
# DISPLAY says.
set -euo pipefail
cd "$(dirname "$0")/.."
scripts/setup.sh test
build="${VGADEMO_BUILD_DIR:-build}"
source scripts/jobs.sh
cmake -S . -B "$build" -G Ninja -DVGADEMO_TESTS=ON -DVGADEMO_BENCH=ON ${VGADEMO_CMAKE_ARGS:-} >/dev/null
cmake --build "$build" -j "$jobs"
ctest --test-dir "$build" --output-on-failure -j "$jobs"
