#!/usr/bin/env python3
"""Whole-process figures for scripts/bench.sh, each beside a reference measured in the
same run, alternating with it:

  HeadlessTime_<program>, HeadlessRss_<program>: a headless run of each program against
      the same program of a VGADEMO_WINDOW=OFF build (wall time, peak resident memory);
  Scroller<Format>: recording the scroller's whole run against ffmpeg alone encoding the
      same frames, with the same arguments, from a file, and against real time.

  bench_process.py OUT BUILD NOWINDOW_BUILD [--repetitions N] [--filter RE] [--smoke]
                   [--cpu LIST]

--cpu pins the recordings, ours and ffmpeg alone alike, to the CPUs of LIST (taskset's
form: 0-3 for the four cores the mp4's real-time figure is set on).

Writes OUT/process.json in the benchmark library's layout (wall times in cpu_time, with
"unit" for memory), which bench_table.py reads with the rest. Prints the ratios too.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

# The programs of programs.txt, in its order.
with open(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "programs.txt")) as table:
    PROGRAMS = [line.strip() for line in table if line.strip()]
FORMATS = ["mp4", "webm", "mkv"]
# What a capture run of ffmpeg keeps: its arguments, one a line, and its input.
WRAPPER = """#!/bin/sh
printf '%s\\n' "$@" > "$VGADEMO_BENCH_CAPTURE.args"
tee "$VGADEMO_BENCH_CAPTURE.in" | exec "$VGADEMO_BENCH_FFMPEG" "$@"
"""


def run(argv, env=None):
    """Wall seconds and peak resident bytes of one run, which must succeed. The peak comes
    from GNU time, a small process: a child of this script would start at its size."""
    with tempfile.NamedTemporaryFile() as peak, tempfile.TemporaryFile() as err:
        start = time.perf_counter()
        proc = subprocess.run(["/usr/bin/time", "-f", "%M", "-o", peak.name] + argv, env=env,
                              stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL, stderr=err)
        seconds = time.perf_counter() - start
        if proc.returncode != 0:
            err.seek(0)
            sys.exit(f"bench_process: {' '.join(argv)} ended with {proc.returncode}: "
                     f"{err.read().decode(errors='replace').strip()}")
        peak.seek(0)
        return seconds, int(peak.read().split()[-1]) * 1024


def program_env(extra=None):
    env = {k: v for k, v in os.environ.items() if not k.startswith("VGADEMO_")}
    env.update({"VGADEMO_DISPLAY": "headless", "VGADEMO_TIME": "12:00:00.00"})
    env.update(extra or {})
    return env


def entry(name, value, unit=None):
    e = {"name": name, "run_name": name, "aggregate_name": "median", "run_type": "aggregate",
         "cpu_time": value, "time_unit": "ns"}
    if unit:
        e["unit"] = unit
    return e


def headless(args, results):
    for program in PROGRAMS:
        names = [f"HeadlessTime_{program}", f"HeadlessRss_{program}"]
        if args.filter and not any(re.search(args.filter, n) for n in names):
            continue
        builds = {"ours": args.build, "window_off": args.nowindow_build}
        times = {role: [] for role in builds}
        rss = {role: [] for role in builds}
        for _ in range(max(1, args.repetitions) * 4):
            for role, build in builds.items():
                s, m = run([os.path.join(build, "bin", program)], program_env())
                times[role].append(s)
                rss[role].append(m)
        for role in builds:
            suffix = "" if role == "ours" else "/" + role
            results.append(entry(names[0] + suffix, statistics.median(times[role]) * 1e9))
            results.append(entry(names[1] + suffix, statistics.median(rss[role]), "bytes"))
        print(f"headless {program}: time {statistics.median(times['ours']) * 1e3:.1f} ms vs "
              f"{statistics.median(times['window_off']) * 1e3:.1f} ms, memory "
              f"{statistics.median(rss['ours']) / 2**20:.1f} MB vs "
              f"{statistics.median(rss['window_off']) / 2**20:.1f} MB", file=sys.stderr)


def frame_count(video):
    out = subprocess.run(["ffprobe", "-v", "error", "-count_packets", "-select_streams", "v:0",
                          "-show_entries", "stream=nb_read_packets", "-of", "csv=p=0", video],
                         capture_output=True, text=True, check=True).stdout
    return int(out.strip())


def recordings(args, results):
    ffmpeg = shutil.which("ffmpeg")
    if not ffmpeg or not shutil.which("ffprobe"):
        print("bench_process: no ffmpeg: the recording figures are left out", file=sys.stderr)
        return
    scroller = os.path.join(args.build, "bin", "scroller")
    with tempfile.TemporaryDirectory(prefix="vgademo-bench-") as tmp:
        wrap = os.path.join(tmp, "wrap")
        os.mkdir(wrap)
        with open(os.path.join(wrap, "ffmpeg"), "w") as f:
            f.write(WRAPPER)
        os.chmod(os.path.join(wrap, "ffmpeg"), 0o755)
        for fmt in FORMATS:
            figure = f"Scroller{fmt.capitalize()}"
            if args.filter and not re.search(args.filter, figure):
                continue
            if args.smoke and fmt == "webm":
                continue  # the slow one; the others show the path works
            target = os.path.join(tmp, "run." + fmt)
            capture = os.path.join(tmp, "capture-" + fmt)
            # Once through the wrapper: the arguments and the frames ffmpeg was given.
            run([scroller], program_env({
                "VGADEMO_RECORD": target, "PATH": wrap + os.pathsep + os.environ["PATH"],
                "VGADEMO_BENCH_CAPTURE": capture, "VGADEMO_BENCH_FFMPEG": ffmpeg}))
            frames = frame_count(target)
            with open(capture + ".args") as f:
                ffargs = f.read().splitlines()
            alone_out = os.path.join(tmp, "alone." + fmt)
            alone = [ffmpeg] + ["file:" + capture + ".in" if a == "pipe:0" else a
                                for a in ffargs[:-1]] + ["file:" + alone_out]
            pin = ["taskset", "-c", args.cpu] if args.cpu else []
            ours, reference = [], []
            for _ in range(max(1, args.repetitions)):
                ours.append(run(pin + [scroller], program_env({"VGADEMO_RECORD": target}))[0])
                reference.append(run(pin + alone)[0])
            real = frames / 70.086
            o, r = statistics.median(ours), statistics.median(reference)
            results.append(entry(figure, o * 1e9))
            results.append(entry(figure + "/ffmpeg_alone", r * 1e9))
            results.append(entry(figure + "/real_time", real * 1e9))
            print(f"scroller {fmt}: {o:.2f} s, ffmpeg alone {r:.2f} s ({o / r:.2f}x), "
                  f"{real / o:.1f}x faster than real time ({frames} frames)", file=sys.stderr)
            os.remove(capture + ".in")


def main():
    p = argparse.ArgumentParser()
    p.add_argument("out")
    p.add_argument("build")
    p.add_argument("nowindow_build")
    p.add_argument("--repetitions", type=int, default=5)
    p.add_argument("--filter", default="")
    p.add_argument("--smoke", action="store_true")
    p.add_argument("--cpu", default="")
    args = p.parse_args()
    if args.smoke:
        args.repetitions = 1
    results = []
    headless(args, results)
    recordings(args, results)
    if results:
        with open(os.path.join(args.out, "process.json"), "w") as f:
            json.dump({"benchmarks": results}, f, indent=1)


if __name__ == "__main__":
    main()
