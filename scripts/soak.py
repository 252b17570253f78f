#!/usr/bin/env python3
"""Long headless runs of every stage under a seeded random input script.

    python3 scripts/soak.py --hours 1 --binary build/release/app/quorvane

Runs the title and stages 1, 2 and 3, each for `hours` of game time, with a
script from soak-script.py, and checks every run: the exit code, error lines
in the log and on standard error (sanitizer reports included), numbers in the
log that are not finite, the records, ghost and replay files after the run,
and the memory of the process sampled as the run goes. Prints one table and exits 1 when any run
failed a check. Everything a run leaves (script, log, standard error, memory
samples, data folder) stays under --out, one folder per stage.

Memory is not a pass/fail check: the table gives the growth per game hour,
between the first sample after 5 % of the game time and the last one, and
over the second half of the run alone. Under ASan the allocator's quarantine
grows by design, so read that figure with care there.

With a debug or sanitizer binary (--binary build/asan/app/quorvane) every frame
also checks the world's and the physics' bookkeeping (QV_VALIDATE=1, set for
the runs): a broken index or flag ends the run with an error naming it.
"""
import argparse
import math
import os
import re
import shutil
import struct
import subprocess
import sys
import time
import zlib
from concurrent.futures import ThreadPoolExecutor

HERE = os.path.dirname(os.path.abspath(__file__))
STAGES = ["title", "1", "2", "3"]
RECORDS = "records.txt"
# Every stage selectable from the start, so that a run that goes back to the
# title can choose its stage again; the first clear then beats this.
SEED_TIME = 1800.0
WARM_UP = 0.05  # share of the game time before the first memory sample that counts

# The game's log lines read here are named in engine/core/TraceLines.h and game/flow/TraceLines.h.
TRACE_LINE = re.compile(r"^(\d+) (\d+\.\d+) (\w+): (.*)$")
# A number that is not finite, as fmt and printf write one.
NON_FINITE = re.compile(r"(?<![A-Za-z])[-+]?(nan|inf)(inity)?(?![A-Za-z])", re.IGNORECASE)
SANITIZER = re.compile(r"ERROR: (Address|Leak)Sanitizer|runtime error:|SUMMARY: \w+Sanitizer")


def records_text(times):
    lines = ["quorvane-store 1"]
    for key, value in sorted(times.items()):
        lines.append(f"{key} {float(value).hex()}")
    lines.append(f"end {len(times)}")
    return "\n".join(lines) + "\n"


def check_records(path, seeded):
    """None when the records file is whole, every value finite and every clear
    time positive and no worse than the seeded one; otherwise what is wrong."""
    if not os.path.exists(path):
        return "missing"
    with open(path, "rb") as f:
        raw = f.read()
    try:
        lines = raw.decode("utf-8").split("\n")
    except UnicodeDecodeError:
        return "not UTF-8"
    if lines[-1] != "" or lines[0] != "quorvane-store 1":
        return "no header or no final newline"
    body = lines[1:-1]
    if not body or not body[-1].startswith("end "):
        return "no end line"
    entries = {}
    for line in body[:-1]:
        key, _, value = line.partition(" ")
        try:
            # The store writes floats; read them back as float32.
            v = struct.unpack("f", struct.pack("f", float.fromhex(value)))[0]
        except (ValueError, OverflowError):
            return f"bad value in '{line}'"
        if key in entries:
            return f"{key} twice"
        entries[key] = v
    if body[-1] != f"end {len(entries)}":
        return "entry count does not match"
    for key, v in entries.items():
        # Clear times are real times; other settings (the sound switch) any number.
        if not math.isfinite(v) or (key.startswith("time_") and v <= 0):
            return f"{key} is {v}"
        if key.startswith("medal_") and v not in (1.0, 2.0, 3.0):
            return f"{key} is {v}, not a medal (1 bronze, 2 silver, 3 gold)"
        if key in seeded and v > seeded[key]:
            return f"{key} got worse: {v} after {seeded[key]}"
    return None


# The game's checksummed files: where they live, how they start.
CHECKED_FILES = [("ghosts", ".ghost", b"QVGHOST\0"), ("replays", ".qvreplay", b"QVREPLAY")]


def check_saved_files(data):
    """What is wrong with the ghost and replay files a run left (None if nothing):
    each must start with its magic and end with the CRC-32 of the rest; a file
    the game moved aside as damaged is wrong too."""
    problems = []
    for folder, suffix, magic in CHECKED_FILES:
        where = os.path.join(data, folder)
        for name in sorted(os.listdir(where)) if os.path.isdir(where) else []:
            if ".damaged" in name:
                problems.append(f"{folder}/{name} moved aside")
                continue
            if not name.endswith(suffix):
                continue
            with open(os.path.join(where, name), "rb") as f:
                raw = f.read()
            crc = int.from_bytes(raw[-4:], "little") if len(raw) >= 4 else None
            if not raw.startswith(magic) or crc != zlib.crc32(raw[:-4]):
                problems.append(f"{folder}/{name} damaged")
    return "; ".join(problems) or None


def replay_runs(binary, data, folder, env):
    """Plays every replay a run left with --replay; (reproduced, total, what failed)."""
    where = os.path.join(data, "replays")
    names = sorted(n for n in os.listdir(where) if n.endswith(".qvreplay")) \
        if os.path.isdir(where) else []
    failed = []
    for i, name in enumerate(names):
        scratch = os.path.join(folder, f"replay-data-{i}")
        shutil.rmtree(scratch, ignore_errors=True)
        try:
            done = subprocess.run([binary, "--headless", "--replay", os.path.join(where, name),
                                   "--data-dir", scratch], stdout=subprocess.DEVNULL,
                                  stderr=subprocess.PIPE, env=env, timeout=1800)
            if done.returncode != 0:
                last = done.stderr.decode("utf-8", "replace").strip().splitlines()[-1:]
                failed.append(f"{name}: exit {done.returncode} {' '.join(last)}")
        except subprocess.TimeoutExpired:
            failed.append(f"{name}: did not end")
    return len(names) - len(failed), len(names), failed


def read_rss_kb(pid):
    try:
        with open(f"/proc/{pid}/status") as f:
            for line in f:
                if line.startswith("VmRSS:"):
                    return int(line.split()[1])
    except OSError:
        pass
    return None


def last_game_seconds(log_path):
    """The unscaled seconds of the last whole trace line in the log so far."""
    try:
        with open(log_path, "rb") as f:
            f.seek(0, os.SEEK_END)
            size = f.tell()
            f.seek(max(0, size - 8192))
            tail = f.read().decode("utf-8", "replace").split("\n")[:-1]
    except OSError:
        return None
    for line in reversed(tail):
        m = TRACE_LINE.match(line)
        if m:
            return float(m.group(2))
    return None


def scan_log(log_path):
    """Error lines, non-finite numbers, clears, flicks and stage starts.
    A flick released in the frame it was pressed (as while paused) has no
    duration, and its logged speed is then not finite by design: that line
    is left out when the next one gives the duration as 0."""
    errors, non_finite, clears, flicks, starts = [], [], 0, 0, 0
    previous = None

    def judge(line, following):
        nonlocal clears, flicks, starts
        m = TRACE_LINE.match(line)
        level, text = (m.group(3), m.group(4)) if m else ("", line)
        if level == "error":
            errors.append(line)
        if text.startswith("OnReceive_StageClear"):
            clears += 1
        elif text.startswith("距離："):
            flicks += 1
        elif text.startswith("message SelectStage"):
            starts += 1
        if NON_FINITE.search(text):
            zero_interval = text.startswith("速度：") and following is not None and \
                following.endswith("時間：0")
            if not zero_interval:
                non_finite.append(line)

    with open(log_path, encoding="utf-8", errors="replace") as f:
        for line in f:
            line = line.rstrip("\n")
            if previous is not None:
                judge(previous, line)
            previous = line
    if previous is not None:
        judge(previous, None)
    return errors, non_finite, clears, flicks, starts


def run_stage(stage, a):
    folder = os.path.join(a.out, f"stage-{stage}")
    shutil.rmtree(folder, ignore_errors=True)
    data = os.path.join(folder, "data")
    os.makedirs(data)
    seconds = a.hours * 3600.0
    script = os.path.join(folder, "script.txt")
    with open(script, "w") as f:
        subprocess.run([sys.executable, os.path.join(HERE, "soak-script.py"), "--stage", stage,
                        "--seed", str(a.seed), "--seconds", str(seconds + 60)],
                       stdout=f, check=True)
    seeded = {}
    if stage != "title":
        seeded = {f"time_{k}": SEED_TIME for k in range(3)}
        with open(os.path.join(data, RECORDS), "w") as f:
            f.write(records_text(seeded))
    log = os.path.join(folder, "log.txt")
    args = [a.binary, "--headless", "--trace", "--seed", str(a.seed),
            "--max-seconds", f"{seconds:g}", "--data-dir", data, "--log", log,
            "--script", script]
    if stage != "title":
        args += ["--stage", stage]
    env = dict(os.environ)
    env.setdefault("ASAN_OPTIONS", "detect_leaks=1")
    env.setdefault("UBSAN_OPTIONS", "print_stacktrace=1:halt_on_error=1")
    # A debug or sanitizer binary checks the world's bookkeeping after every
    # frame and stops at the first fault, naming it (release binaries ignore it).
    env.setdefault("QV_VALIDATE", "1")
    samples = []  # (wall seconds, game seconds, rss kB)
    started = time.monotonic()
    with open(os.path.join(folder, "stderr.txt"), "wb") as err:
        proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=err, env=env)
        while True:
            try:
                proc.wait(timeout=a.sample)
                break
            except subprocess.TimeoutExpired:
                pass
            rss = read_rss_kb(proc.pid)
            game = last_game_seconds(log)
            if rss is not None and game is not None:
                samples.append((time.monotonic() - started, game, rss))
            if a.timeout and time.monotonic() - started > a.timeout:
                proc.kill()
                proc.wait()
                break
    wall = time.monotonic() - started
    with open(os.path.join(folder, "rss.csv"), "w") as f:
        f.write("wall_s,game_s,rss_kb\n")
        for s in samples:
            f.write(f"{s[0]:.1f},{s[1]:.3f},{s[2]}\n")

    errors, non_finite, clears, flicks, starts = scan_log(log)
    with open(os.path.join(folder, "stderr.txt"), encoding="utf-8", errors="replace") as f:
        for line in f:
            if SANITIZER.search(line) or line.startswith("error:") or "quorvane:" in line:
                errors.append("stderr: " + line.rstrip("\n"))
    damaged = [n for n in os.listdir(data) if n.startswith(RECORDS + ".damaged")]
    records = check_records(os.path.join(data, RECORDS), seeded) if stage != "title" or \
        os.path.exists(os.path.join(data, RECORDS)) else None
    if damaged:
        records = (records + "; " if records else "") + "moved aside: " + ", ".join(damaged)
    reproduced, replays, replay_failures = replay_runs(a.binary, data, folder, env)
    errors += ["replay " + f for f in replay_failures]
    saved = check_saved_files(data)
    if saved:
        records = (records + "; " if records else "") + saved

    def growth_from(share):
        """MB per game hour from the first sample past `share` of the game time to the last."""
        later = [s for s in samples if s[1] >= share * seconds]
        if len(later) < 2 or later[-1][1] <= later[0][1]:
            return None
        return (later[-1][2] - later[0][2]) / 1024.0 / ((later[-1][1] - later[0][1]) / 3600.0)

    warm = [s for s in samples if s[1] >= WARM_UP * seconds] or samples
    growth = growth_from(WARM_UP)
    # Caches and allocator pools fill in the first minutes; the second half
    # shows whether memory keeps growing once they have.
    late_growth = growth_from(0.5)
    return {
        "stage": stage, "game_h": (last_game_seconds(log) or 0) / 3600.0, "wall": wall,
        "exit": proc.returncode, "errors": errors, "non_finite": non_finite, "clears": clears,
        "flicks": flicks, "starts": starts, "replays": f"{reproduced}/{replays}",
        "rss_start": warm[0][2] / 1024.0 if warm else None,
        "rss_end": warm[-1][2] / 1024.0 if warm else None, "growth": growth,
        "late_growth": late_growth,
        "records": records, "folder": folder,
    }


AUTOPILOT_TIME = re.compile(r"autopilot: stage \d+ (without input|best) (\S+) s")


def autopilot_stage(stage, a):
    """The autopilot's search on one play stage with a small budget, then its
    best run played back from the replay it wrote: both must succeed, and the
    best may not be slower than the run without input."""
    data = os.path.join(a.out, f"autopilot-{stage}")
    shutil.rmtree(data, ignore_errors=True)
    os.makedirs(data)
    start = time.monotonic()
    r = subprocess.run([a.binary, "--headless", "--autopilot", "--stage", stage,
                        "--autopilot-runs", str(a.autopilot_runs), "--data-dir", data],
                       capture_output=True, text=True)
    times = dict(AUTOPILOT_TIME.findall(r.stdout))
    out = {"stage": stage, "exit": r.returncode, "no_input": times.get("without input", "-"),
           "best": times.get("best", "-"), "replay": "-", "errors": []}
    if r.returncode != 0:
        out["errors"].append(f"exit {r.returncode}: {r.stderr.strip()[:300]}")
    try:
        if float(out["best"]) > float(out["no_input"]):
            out["errors"].append(f"best {out['best']} s is slower than no input {out['no_input']} s")
    except ValueError:
        out["errors"].append("no times printed: " + r.stdout.strip()[:300])
    replay = os.path.join(data, "replays", f"autopilot-stage-{stage}.qvreplay")
    if os.path.exists(replay):
        p = subprocess.run([a.binary, "--headless", "--replay", replay], capture_output=True,
                           text=True)
        out["replay"] = "reproduced" if p.returncode == 0 and "reproduced" in p.stdout else (
            f"exit {p.returncode}")
        if out["replay"] != "reproduced":
            out["errors"].append("replay: " + p.stdout.strip()[-300:])
    else:
        out["errors"].append("no replay written")
    out["wall"] = time.monotonic() - start
    return out


def fmt_mb(v):
    return "-" if v is None else f"{v:.1f}"


def main():
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--hours", type=float, default=0.05, help="game time per stage")
    p.add_argument("--binary", default="build/release/app/quorvane")
    p.add_argument("--seed", type=int, default=1)
    p.add_argument("--out", default="build/soak")
    p.add_argument("--jobs", type=int, default=min(4, os.cpu_count() or 1))
    p.add_argument("--sample", type=float, default=0, help="wall seconds between memory samples")
    p.add_argument("--timeout", type=float, default=0, help="wall seconds before a run is killed")
    p.add_argument("--stages", default=",".join(STAGES))
    p.add_argument("--autopilot-runs", type=int, default=2,
                   help="runs of the autopilot's search per play stage (0: no autopilot)")
    a = p.parse_args()
    if a.sample <= 0:
        a.sample = 0.5 if a.hours < 0.2 else 2.0
    a.binary = os.path.abspath(a.binary)
    a.out = os.path.abspath(a.out)
    os.makedirs(a.out, exist_ok=True)
    stages = a.stages.split(",")
    print(f"soak: {a.hours:g} h of game time per stage, seed {a.seed}, {a.binary}, "
          f"{a.jobs} at a time, output in {a.out}", flush=True)
    with ThreadPoolExecutor(max_workers=a.jobs) as pool:
        results = list(pool.map(lambda s: run_stage(s, a), stages))
        play_stages = [s for s in stages if s != "title"] if a.autopilot_runs > 0 else []
        pilots = list(pool.map(lambda s: autopilot_stage(s, a), play_stages))

    head = ["stage", "game h", "wall s", "exit", "errors", "non-finite", "clears", "flicks",
            "RSS start MB", "RSS end MB", "MB per h", "MB per h, 2nd half", "saved files", "replays"]
    rows = []
    failed = False
    for r in results:
        ok = r["exit"] == 0 and not r["errors"] and not r["non_finite"] and r["records"] is None
        failed = failed or not ok
        rows.append([r["stage"], f"{r['game_h']:.3f}", f"{r['wall']:.0f}", str(r["exit"]),
                     str(len(r["errors"])), str(len(r["non_finite"])), str(r["clears"]),
                     str(r["flicks"]), fmt_mb(r["rss_start"]), fmt_mb(r["rss_end"]),
                     "-" if r["growth"] is None else f"{r['growth']:+.2f}",
                     "-" if r["late_growth"] is None else f"{r['late_growth']:+.2f}",
                     "valid" if r["records"] is None else r["records"], r["replays"]])
    print("| " + " | ".join(head) + " |")
    print("|" + "|".join("---" for _ in head) + "|")
    for row in rows:
        print("| " + " | ".join(row) + " |")
    for r in results:
        for what in ("errors", "non_finite"):
            for line in r[what][:5]:
                print(f"stage {r['stage']} {what.replace('_', '-')}: {line}")
    if pilots:
        print()
        print(f"| stage | autopilot exit | no input s | best s ({a.autopilot_runs} runs) "
              "| replay | wall s |")
        print("|---|---|---|---|---|---|")
        for r in pilots:
            failed = failed or bool(r["errors"])
            print(f"| {r['stage']} | {r['exit']} | {r['no_input']} | {r['best']} | {r['replay']} "
                  f"| {r['wall']:.0f} |")
        for r in pilots:
            for line in r["errors"][:5]:
                print(f"stage {r['stage']} autopilot: {line}")
    print("soak: " + ("FAILED" if failed else "passed"))
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
