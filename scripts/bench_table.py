#!/usr/bin/env python3
"""The table scripts/bench.sh prints: each figure, ours, the reference measured in the
same run, the ratio, and the target where one is set.

  bench_table.py OUT BUILD SMOKE

OUT holds one JSON file per benchmark binary (the benchmark library's output) and
process.json from bench_process.py; an empty file (a --filter that matched nothing in
that binary) is skipped. BUILD's CMakeCache.txt names the compiler and build type.
"""
import glob, json, os, re, subprocess, sys

out, build, smoke = sys.argv[1], sys.argv[2], sys.argv[3] == "1"

# The targets. kind "ratio": ours / reference at most `value`; "faster": ours below the
# reference; "below": ours per item below `value` ns; "times": the reference at least
# `value` times ours (faster than real time). `aim` is shown beside. A figure with a
# target for one reference only is keyed by figure; with several, by (figure, reference).
TARGETS = {
    "Strip320x16": ("ratio", "two_memcpy", 2.0, None),
    "PutPixel150k": ("ratio", "bare_stores", 2.5, None),
    "DacLoad256": ("ratio", "masked_copy", 1.5, None),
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
    "PresentCrt1920x1080": ("ratio", "sharp", 1.5, None),
    ("ScrollerMp4", "ffmpeg_alone"): ("ratio", "ffmpeg_alone", 1.1, None),
    # Made for sharing: no slower than real time (on 4 cores: bench.sh --cpu 0-3).
    ("ScrollerMp4", "real_time"): ("times", "real_time", 1, None),
    ("ScrollerWebm", "ffmpeg_alone"): ("ratio", "ffmpeg_alone", 1.1, None),
    ("ScrollerMkv", "real_time"): ("times", "real_time", 40, None),
}
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "programs.txt")) as table:
    programs = [line.strip() for line in table if line.strip()]
for program in programs:
    TARGETS[f"HeadlessTime_{program}"] = ("ratio", "window_off", 1.2, None)
    TARGETS[f"HeadlessRss_{program}"] = ("ratio", "window_off", 1.2, None)
SCALE = {"ns": 1, "us": 1e3, "ms": 1e6, "s": 1e9}

def split(name):
    parts = name.split("/")
    if name.startswith("WholeRun/") or len(parts) < 2 or not re.match(r"^[a-z_]+$", parts[1]):
        return name, "ours"
    return parts[0], parts[1]

figures = {}
units = {}  # figures that are not times: "bytes"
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
        if b.get("unit"):
            units[figure] = b["unit"]

def fmt(ns, unit=None):
    if ns is None:
        return ""
    if unit == "bytes":
        return f"{ns / 2**20:.3g} MB"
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
        t = TARGETS.get((figure, ref)) or TARGETS.get(figure)
        if t and ours is not None:
            kind, want_ref, value, aim = t
            if kind == "ratio" and ref == want_ref and ref_ns:
                target, ok = f"<= {value:g}x ref", ours / ref_ns <= value
            elif kind == "faster" and ref == want_ref and ref_ns:
                target, ok = "< ref" + (f", aim {fmt(aim)}" if aim else ""), ours < ref_ns
            elif kind == "times" and ref == want_ref and ref_ns:
                ratio = f"{ref_ns / ours:.1f}x faster"
                target, ok = f">= {value:g}x faster", ref_ns / ours >= value
            elif kind == "below":
                target, ok = f"< {fmt(value)}", ours < value
            else:
                ok = None
            if ok is not None and not smoke:
                verdict = "met" if ok else "MISSED"
        elif ref == "real_time" and ours and ref_ns:
            ratio = f"{ref_ns / ours:.1f}x faster"
        unit = units.get(figure)
        rows.append((figure, fmt(ours, unit), ref, fmt(ref_ns, unit), ratio, target, verdict))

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
       else "CPU time, median of the repetitions; batches shown per item. Whole processes "
            "(Headless*, Scroller*): wall time and peak memory."))
print("Machine:", machine())
widths = [max(len(r[i]) for r in rows) for i in range(len(rows[0]))]
for i, r in enumerate(rows):
    print("| " + " | ".join(c.ljust(w) for c, w in zip(r, widths)) + " |")
    if i == 0:
        print("|" + "|".join("-" * (w + 2) for w in widths) + "|")