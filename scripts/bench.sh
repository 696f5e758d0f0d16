#!/usr/bin/env bash
# Builds the benchmarks, runs them and prints one table: each figure, ours, the reference
# measured in the same run, the ratio, and the target where the issue set one.
#
#   scripts/bench.sh [--smoke] [--cpu N] [--repetitions N] [--filter RE]
#
#   --smoke          each benchmark once (CI: they build and run; no figure means anything)
#   --cpu N          pin every run to CPU N (or a list: 0-3) with taskset (default: none)
#   --repetitions N  runs of each benchmark; the table shows their median (default: 5)
#   --filter RE      only the benchmarks whose names match RE
#
# VGADEMO_BUILD_DIR picks the build directory (default build-bench), VGADEMO_JOBS the build's
# jobs (default: every core); a build without the
# window is made beside it (DIR-nowindow) for the whole-process figures
# (scripts/bench_process.py). Times are CPU time, but wall time for whole processes (of
# which --cpu pins only the recordings, ours and ffmpeg alone alike). A figure whose benchmark does a batch (5,000 triangles,
# 150,000 pixels, a program's whole run) is shown per item: per triangle, per pixel, per
# frame.
# Nothing here fails on a slow figure; the exit code says only whether everything built
# and ran.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"
build="${VGADEMO_BUILD_DIR:-build-bench}"
source "$repo/scripts/jobs.sh"
smoke=0
cpu=""
repetitions=5
filter=""

while [[ $# -gt 0 ]]; do
  case "$1" in
    --smoke) smoke=1 ;;
    --cpu) cpu="$2"; shift ;;
    --repetitions) repetitions="$2"; shift ;;
    --filter) filter="$2"; shift ;;
    -h|--help) sed -n '2,20p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "bench.sh: unknown argument '$1' (try --help)" >&2; exit 2 ;;
  esac
  shift
done

command -v python3 >/dev/null || { echo "bench.sh: python3 is needed for the table" >&2; exit 2; }

if [[ ! -f "$build/CMakeCache.txt" ]]; then
  generator=()
  command -v ninja >/dev/null && generator=(-G Ninja)
  cmake -S "$repo" -B "$build" "${generator[@]}" -DVGADEMO_BENCH=ON >/dev/null
else
  cmake -S "$repo" -B "$build" -DVGADEMO_BENCH=ON >/dev/null
fi
cmake --build "$build" -j "$jobs" --target bench

out="$build/bench-results"
rm -rf "$out"
mkdir -p "$out"

runner=()
if [[ -n "$cpu" ]]; then
  command -v taskset >/dev/null || { echo "bench.sh: --cpu needs taskset" >&2; exit 2; }
  runner=(taskset -c "$cpu")
fi

args=(--benchmark_format=console --benchmark_out_format=json)
if [[ $smoke -eq 1 ]]; then
  # One iteration of each: the first run already passes a minimum time of nothing.
  args+=(--benchmark_min_time=0 --benchmark_repetitions=1)
else
  args+=(--benchmark_repetitions="$repetitions" --benchmark_report_aggregates_only=true)
fi
[[ -n "$filter" ]] && args+=(--benchmark_filter="$filter")

# The benchmarks the build made, one a line, "display" after those that need one
# (bench/CMakeLists.txt writes the list; nothing here names them).
while read -r exe needs; do
  echo "== $exe" >&2
  display=()
  if [[ "$needs" == display && -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    # A virtual display of 3840 x 2160 when none is there.
    if ! command -v xvfb-run >/dev/null; then
      echo "bench.sh: no display and no xvfb-run: $exe's figures are left out" >&2
      continue
    fi
    display=(xvfb-run -a -s "-screen 0 3840x2160x24")
  fi
  "${display[@]}" "${runner[@]}" "$build/bench/$exe" "${args[@]}" \
    --benchmark_out="$out/$exe.json" >&2 </dev/null
done < "$build/bench/benchmarks.txt"

# Whole processes: each program headless against a build without the window, built side
# by side, and the scroller's recordings against ffmpeg alone (scripts/bench_process.py).
nowindow="$build-nowindow"
nowindow_generator=()
if [[ ! -f "$nowindow/CMakeCache.txt" ]]; then
  command -v ninja >/dev/null && nowindow_generator=(-G Ninja)
fi
build_type="$(sed -n 's/^CMAKE_BUILD_TYPE:[A-Z]*=//p' "$build/CMakeCache.txt")"
cmake -S "$repo" -B "$nowindow" "${nowindow_generator[@]}" -DVGADEMO_WINDOW=OFF \
  -DVGADEMO_TESTS=OFF -DCMAKE_BUILD_TYPE="${build_type:-RelWithDebInfo}" >/dev/null
mapfile -t programs <"$repo/programs.txt"
cmake --build "$nowindow" -j "$jobs" --target "${programs[@]}" >&2
cmake --build "$build" -j "$jobs" --target "${programs[@]}" >&2
echo "== whole processes" >&2
process=(--repetitions "$repetitions")
[[ $smoke -eq 1 ]] && process+=(--smoke)
[[ -n "$filter" ]] && process+=(--filter "$filter")
[[ -n "$cpu" ]] && process+=(--cpu "$cpu")
python3 "$repo/scripts/bench_process.py" "$out" "$build" "$nowindow" "${process[@]}"

python3 "$repo/scripts/bench_table.py" "$out" "$build" "$smoke"
