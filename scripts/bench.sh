#!/usr/bin/env bash
# Builds the benchmarks, runs them and prints one table: each figure, ours, the reference
# measured in the same run, the ratio, and the target where the issue set one.
#
#   scripts/bench.sh [--smoke] [--cpu N] [--repetitions N] [--filter RE]
#
#   --smoke          each benchmark once (CI: they build and run; no figure means anything)
#   --cpu N          pin every run to CPU N with taskset (default: none)
#   --repetitions N  runs of each benchmark; the table shows their median (default: 5)
#   --filter RE      only the benchmarks whose names match RE
#
# VGADEMO_BUILD_DIR picks the build directory (default build-bench).
# Times are CPU time. A figure whose benchmark does a batch (5,000 triangles, 150,000
# pixels, a program's whole run) is shown per item: per triangle, per pixel, per frame.
# Nothing here fails on a slow figure; the exit code says only whether everything built
# and ran.
set -euo pipefail

repo="$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)"
cd "$repo"
build="${VGADEMO_BUILD_DIR:-build-bench}"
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
    -h|--help) sed -n '2,16p' "$0" | sed 's/^# \{0,1\}//'; exit 0 ;;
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
cmake --build "$build" --target bench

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

for exe in platform_bench fill_bench gif_bench run_scroller_bench run_triangles_bench \
           run_picture_bench run_dots_bench; do
  echo "== $exe" >&2
  "${runner[@]}" "$build/bench/$exe" "${args[@]}" --benchmark_out="$out/$exe.json" >&2
done

# The window needs a display: a virtual one of 3840 x 2160 when none is there.
if [[ -x "$build/bench/window_bench" ]]; then
  echo "== window_bench" >&2
  display=()
  if [[ -z "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    if command -v xvfb-run >/dev/null; then
      display=(xvfb-run -a -s "-screen 0 3840x2160x24")
    else
      echo "bench.sh: no display and no xvfb-run: the window's figures are left out" >&2
    fi
  fi
  if [[ ${#display[@]} -gt 0 || -n "${DISPLAY:-}${WAYLAND_DISPLAY:-}" ]]; then
    "${display[@]}" "${runner[@]}" "$build/bench/window_bench" "${args[@]}" \
      --benchmark_out="$out/window_bench.json" >&2
  fi
fi

python3 - "$out" "$build" "$smoke" <<'PY'
import glob, json, os, re, subprocess, sys

out, build, smoke = sys.argv[1], sys.argv[2], sys.argv[3] == "1"

# The issue's targets. kind "ratio": ours / reference at most `value`; "faster": ours
# below the reference; "below": ours per item below `value` ns. `aim` is shown beside.
TARGETS = {
    "Strip320x16": ("ratio", "two_memcpy", 2.0, None),
    "PutPixel150k": ("ratio", "bare_stores", 3.0, None),
    "FillPolyRandom": ("faster", "cairo", None, 3400),
    "FillPolyRandomThick": ("faster", "cairo", None, 6000),
    "FillPolySmall": ("faster", "cairo", None, 100),
    "FillPolySmallThick": ("faster", "cairo", None, None),
    "ToRgb320x200": ("below", None, 2 * 30_000, None),
    "ToRgb640x480": ("below", None, 2 * 147_000, None),
    "ScrollerFrame": ("below", None, 1000, None),
    "WholeRun/scroller/speed_max": ("below", None, 1000, None),
    "Present1920x1080": ("ratio", "surface", 1 / 3, None),
    "Present3840x2160": ("ratio", "surface", 1 / 3, None),
}
SCALE = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}

def split(name):
    parts = name.split("/")
    if name.startswith("WholeRun/") or len(parts) < 2 or not re.match(r"^[a-z_]+$", parts[1]):
        return name, "ours"
    return parts[0], parts[1]

figures = {}
order = []
for path in sorted(glob.glob(os.path.join(out, "*.json"))):
    if os.path.getsize(path) == 0:  # --filter matched nothing in that binary
        continue
    with open(path) as f:
        data = json.load(f)
    runs = data.get("benchmarks", [])
    medians = [b for b in runs if b.get("aggregate_name") == "median"]
    for b in medians or [b for b in runs if b.get("run_type", "iteration") == "iteration"]:
        if b.get("error_occurred"):
            continue
        name = b.get("run_name", b["name"])
        figure, role = split(name)
        ns = b["cpu_time"] * SCALE[b.get("time_unit", "ns")] / float(b.get("items", 1) or 1)
        if figure not in figures:
            figures[figure] = {}
            order.append(figure)
        figures[figure][role] = ns

def fmt(ns):
    if ns is None:
        return ""
    for unit, div in (("s", 1e9), ("ms", 1e6), ("us", 1e3)):
        if ns >= div:
            return f"{ns / div:.3g} {unit}"
    return f"{ns:.3g} ns"

rows = [("figure", "ours", "reference", "ref time", "ratio", "target", "verdict")]
for figure in order:
    roles = figures[figure]
    ours = roles.get("ours")
    refs = [(r, t) for r, t in roles.items() if r != "ours"] or [("", None)]
    for ref, ref_ns in refs:
        ratio = f"{ours / ref_ns:.2f}x" if ours and ref_ns else ""
        target, verdict = "", ""
        t = TARGETS.get(figure)
        if t and ours is not None:
            kind, want_ref, value, aim = t
            if kind == "ratio" and ref == want_ref and ref_ns:
                target, ok = f"<= {value:g}x ref", ours / ref_ns <= value
            elif kind == "faster" and ref == want_ref and ref_ns:
                target, ok = "< ref" + (f", aim {fmt(aim)}" if aim else ""), ours < ref_ns
            elif kind == "below":
                target, ok = f"< {fmt(value)}", ours < value
            else:
                ok = None
            if ok is not None and not smoke:
                verdict = "met" if ok else "MISSED"
        rows.append((figure, fmt(ours), ref, fmt(ref_ns), ratio, target, verdict))

def machine():
    model = cores = "?"
    try:
        for line in subprocess.run(["lscpu"], capture_output=True, text=True).stdout.splitlines():
            key, _, value = line.partition(":")
            if key.strip() == "Model name":
                model = value.strip()
            elif key.strip() == "CPU(s)":
                cores = value.strip()
    except OSError:
        pass
    cache = {}
    with open(os.path.join(build, "CMakeCache.txt")) as f:
        for line in f:
            m = re.match(r"^(CMAKE_CXX_COMPILER|CMAKE_BUILD_TYPE):[A-Z]+=(.*)$", line.strip())
            if m:
                cache[m.group(1)] = m.group(2)
    compiler = cache.get("CMAKE_CXX_COMPILER", "?")
    try:
        compiler = subprocess.run([compiler, "--version"], capture_output=True,
                                  text=True).stdout.splitlines()[0]
    except (OSError, IndexError):
        pass
    return f"{model}, {cores} CPUs; {compiler}; {cache.get('CMAKE_BUILD_TYPE', '?')}"

print()
print(("Smoke run (one iteration each): the figures mean nothing." if smoke
       else "CPU time, median of the repetitions; batches shown per item."))
print("Machine:", machine())
widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
for i, r in enumerate(rows):
    print("| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |")
    if i == 0:
        print("|" + "|".join("-" * (w + 2) for w in widths) + "|")
PY
