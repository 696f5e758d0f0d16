#!/usr/bin/env bash
# Builds the fuzz targets with clang (libFuzzer, AddressSanitizer, UndefinedBehavior-
# Sanitizer) and runs each for SECONDS (default 30), at most VGADEMO_JOBS at once
# (default: every core).
# Fails if any target finds a crash, and says where the input is: keep it in
# fuzz/regressions/<target>/ once the fault is fixed. New corpus entries go to
# <build>/corpus/<target>, never into the committed seeds. The targets are those of
# fuzz/targets.txt. VGADEMO_BUILD_DIR picks the build directory (default build-fuzz).
#   scripts/fuzz.sh [SECONDS]
set -euo pipefail
cd "$(dirname "$0")/.."
seconds="${1:-30}"
build="${VGADEMO_BUILD_DIR:-build-fuzz}"
source scripts/jobs.sh
mapfile -t targets < fuzz/targets.txt

CXX="${CXX_FUZZ:-clang++-14}"
command -v "$CXX" >/dev/null || CXX=clang++
cmake -S . -B "$build" -G Ninja -DCMAKE_CXX_COMPILER="$CXX" -DCMAKE_BUILD_TYPE=RelWithDebInfo \
  -DVGADEMO_FUZZ=ON -DVGADEMO_TESTS=OFF -DVGADEMO_WINDOW=OFF \
  -DVGADEMO_SANITIZE=address,undefined,fuzzer-no-link \
  -DCMAKE_CXX_FLAGS="-include $PWD/cmake/compat/std_compat.h" >/dev/null
cmake --build "$build" -j "$jobs" --target "${targets[@]/#/fuzz_}"

export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
logs="$build/logs"
mkdir -p "$logs"
max="$jobs"
declare -A pid_of
for t in "${targets[@]}"; do
  while (( $(jobs -rp | wc -l) >= max )); do wait -n || true; done
  corpus="$build/corpus/$t"
  found="$build/found/$t"
  mkdir -p "$corpus" "$found"
  rm -f "$found"/*
  seeds=(fuzz/corpus/"$t")
  [[ -d fuzz/regressions/"$t" ]] && seeds+=(fuzz/regressions/"$t")
  "$build/fuzz/fuzz_$t" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 \
    -artifact_prefix="$found/" -print_final_stats=1 "$corpus" "${seeds[@]}" \
    >"$logs/$t.log" 2>&1 &
  pid_of[$t]=$!
done

failed=0
for t in "${targets[@]}"; do
  if wait "${pid_of[$t]}"; then status=0; else status=$?; fi
  runs="$(grep -o 'stat::number_of_executed_units: *[0-9]*' "$logs/$t.log" | grep -o '[0-9]*$' || true)"
  if (( status == 0 )) && [[ -z "$(ls -A "$build/found/$t")" ]]; then
    echo "fuzz $t: no crash in ${runs:-?} runs (${seconds} s)"
  else
    failed=1
    echo "fuzz $t: FAILED (exit $status) after ${runs:-?} runs; log: $logs/$t.log"
    for f in "$build/found/$t"/*; do [[ -e "$f" ]] && echo "  crashing input: $f"; done
  fi
done
exit "$failed"
