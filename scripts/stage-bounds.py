#!/usr/bin/env python3
"""Frame cost of stages as large as the stage format allows.

Builds stage files from data/stages/stage3.json with more towers (its row of
spans repeated), walking figures and pulses, runs each headless in the
release build and prints, per stage: wall seconds until play starts (the
cables settled, "LoadEnd", start-up included), the wall milliseconds per frame
until then (the loading view's frames) and per frame of play, and the peak
memory. Each cell is min / median of the runs.

  python3 scripts/stage-bounds.py [--runs 3] [--phone] [TOWERS:FIGURES:PULSES ...]

--phone pins the game to one core (taskset -c 2), as on a phone-class CPU.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
GAME = os.path.join(ROOT, "build", "release", "app", "quorvane")
PLAY_SECONDS = 10.0
DT = 1.0 / 60.0


def stage(towers, figures, pulses):
    base = json.load(open(os.path.join(ROOT, "data", "stages", "stage3.json")))
    row = base["towers"]
    steps = [[b[0] - a[0], b[2] - a[2]] for a, b in zip(row, row[1:])]
    out = [list(row[0])]
    for i in range(towers - 1):
        src = row[(i + 1) % len(row)]
        dx, dz = steps[i % len(steps)]
        out.append([round(out[-1][0] + dx, 2), src[1], round(out[-1][2] + dz, 2)])
    base["towers"] = out
    base["goalIndex"] = towers - 2
    base["walkingFigures"] = figures
    base["pulses"] = pulses
    return base


def run(stages, seconds, log=None):
    cmd = [GAME, "--headless", "--stage", "1", "--max-seconds", f"{seconds:.4f}", "--data-dir",
           os.path.join(stages, "data")]
    if log:
        cmd += ["--trace", "--log", log]
    if ARGS.phone:
        cmd = ["taskset", "-c", "2"] + cmd
    cmd = ["/usr/bin/time", "-f", "%M"] + cmd
    env = dict(os.environ, QV_STAGES_DIR=stages, LP_NUM_THREADS="2")
    start = time.monotonic()
    p = subprocess.run(cmd, env=env, capture_output=True, text=True)
    wall = time.monotonic() - start
    if p.returncode != 0:
        raise SystemExit(f"game failed ({p.returncode}): {p.stderr[-2000:]}")
    peak_kb = int(p.stderr.strip().splitlines()[-1])
    return wall, peak_kb


def measure(spec):
    towers, figures, pulses = (int(x) for x in spec.split(":"))
    d = tempfile.mkdtemp(prefix="qv-bounds-")
    try:
        for name in ("title.json", "stage2.json", "stage3.json"):
            shutil.copy(os.path.join(ROOT, "data", "stages", name), d)
        json.dump(stage(towers, figures, pulses), open(os.path.join(d, "stage1.json"), "w"))
        log = os.path.join(d, "log.txt")
        run(d, 120, log)
        text = open(log, encoding="utf-8").read()
        # The line is named in engine/core/TraceLines.h (kLineMessage).
        m = re.search(r"^\d+ ([0-9.]+) trace: message LoadEnd", text, re.M)
        if not m:
            raise SystemExit(f"{spec}: play never started within 120 s of game time")
        play_at = float(m.group(1))
        starts, frames, peaks = [], [], []
        for _ in range(ARGS.runs):
            before, _ = run(d, play_at)
            after, peak = run(d, play_at + PLAY_SECONDS)
            starts.append(before)
            frames.append((after - before) / (PLAY_SECONDS / DT) * 1000.0)
            peaks.append(peak / 1024.0)
        return towers, figures, pulses, play_at, starts, frames, peaks
    finally:
        shutil.rmtree(d, ignore_errors=True)


def mm(values, fmt):
    return f"{fmt.format(min(values))} / {fmt.format(statistics.median(values))}"


if __name__ == "__main__":
    ap = argparse.ArgumentParser()
    ap.add_argument("--runs", type=int, default=3)
    ap.add_argument("--phone", action="store_true")
    ap.add_argument("specs", nargs="*", default=["14:6:8", "24:12:12"])
    ARGS = ap.parse_args()
    print("| towers | figures | pulses | play starts at (game s) | start, wall s | ms per frame "
          "until play | ms per play frame | peak MB |")
    print("| --- | --- | --- | --- | --- | --- | --- | --- |")
    for spec in ARGS.specs:
        t, f, p, at, starts, frames, peaks = measure(spec)
        loading = [s / (at / DT) * 1000.0 for s in starts]
        print(f"| {t} | {f} | {p} | {at:.2f} | {mm(starts, '{:.2f}')} | {mm(loading, '{:.1f}')} "
              f"| {mm(frames, '{:.2f}')} | {mm(peaks, '{:.0f}')} |", flush=True)
