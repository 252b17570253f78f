#!/usr/bin/env python3
"""Kills the game at random moments while it saves a stage's new best, and
checks after every kill that the next run of the stage never races a ghost
that is not the stored best (a ghost slower than the record).

Each round copies a prepared data folder (stage 1 cleared before in R s, its
ghost a run of R s), starts `--stage 1 --dt 0.25` headless, which clears the
stage faster and saves the record and then the ghost, and kills it with
SIGKILL after a random delay (most rounds around the save, the rest anywhere
in the run). A second run of the stage then shows which ghost it races
("ghost of stage 1 loaded: ..., T s" in its log); T must be the record.

Usage: scripts/ghost-kill-campaign.py --binary build/release/app/quorvane
           [--kills 300] [--seed 1] [--jobs 4] [--out DIR]
Prints one table; exits 1 when any round raced a ghost other than its record.
"""
import argparse
import concurrent.futures
import os
import random
import re
import shutil
import signal
import struct
import subprocess
import sys
import tempfile
import time
import zlib

RUN = ["--headless", "--stage", "1", "--dt", "0.25"]


def f32(x):
    return struct.unpack("<f", struct.pack("<f", x))[0]


def read_record(folder):
    try:
        text = open(os.path.join(folder, "records.txt")).read()
    except OSError:
        return None
    m = re.search(r"^time_0 (\S+)$", text, re.M)
    return float.fromhex(m.group(1)) if m else None


def ghost_time(folder):
    try:
        b = open(os.path.join(folder, "ghosts", "stage-0.ghost"), "rb").read()
    except OSError:
        return None
    if len(b) < 28 or zlib.crc32(b[:-4]) != struct.unpack("<I", b[-4:])[0]:
        return "torn"
    return struct.unpack("<f", b[16:20])[0]


def prepare(binary, out):
    """A folder with stage 1 cleared in R s and a ghost of R s (R slower than
    the run the rounds make), and the moment that run saves."""
    base = os.path.join(out, "cleared")
    shutil.rmtree(base, ignore_errors=True)
    log = os.path.join(out, "prepare.log")
    if os.path.exists(log):
        os.remove(log)
    t0 = time.monotonic()
    p = subprocess.Popen([binary] + RUN + ["--max-seconds", "80", "--log", log, "--data-dir", base],
                         stderr=subprocess.DEVNULL)
    # When the save happens, in wall seconds from the start (for the kills).
    saved_at = None
    while p.poll() is None and saved_at is None:
        if os.path.exists(log) and "ghost of stage 1 saved" in open(log, errors="replace").read():
            saved_at = time.monotonic() - t0
        time.sleep(0.002)
    p.wait()
    new_best = read_record(base)
    if new_best is None or saved_at is None:
        sys.exit("the prepared run did not clear stage 1")
    ghost_path = os.path.join(base, "ghosts", "stage-0.ghost")
    b = bytearray(open(ghost_path, "rb").read())
    slower = f32(new_best + 5.0)
    b[16:20] = struct.pack("<f", slower)
    b[-4:] = struct.pack("<I", zlib.crc32(bytes(b[:-4])))
    open(ghost_path, "wb").write(bytes(b))
    with open(os.path.join(base, "records.txt"), "w") as f:
        f.write("quorvane-store 1\ntime_0 %s\nend 1\n" % slower.hex())
    for name in os.listdir(base):
        if name not in ("records.txt", "ghosts"):
            p = os.path.join(base, name)
            shutil.rmtree(p) if os.path.isdir(p) else os.remove(p)
    return base, new_best, slower, saved_at


def loaded_ghost(binary, folder, scratch):
    """The clear time of the ghost the next run of stage 1 races, or None."""
    log = os.path.join(scratch, "check.log")
    subprocess.run([binary] + RUN + ["--max-seconds", "20", "--log", log, "--data-dir", folder],
                   stderr=subprocess.DEVNULL, timeout=300)
    text = open(log, errors="replace").read()
    m = re.search(r"ghost of stage 1 loaded: \d+ samples, (\S+) s", text)
    return (float(m.group(1)) if m else None), ("refused" in text)


def round_(args, base, saved_at, k):
    rng = random.Random(args.seed * 100003 + k)
    scratch = tempfile.mkdtemp(prefix="qv-kill-", dir=args.out)
    folder = os.path.join(scratch, "data")
    shutil.copytree(base, folder)
    # Most kills around the save, the rest anywhere from the start.
    delay = rng.uniform(0.7, 1.3) * saved_at if k % 4 else rng.uniform(0, 1.5 * saved_at)
    p = subprocess.Popen([args.binary] + RUN + ["--max-seconds", "80", "--data-dir", folder],
                         stderr=subprocess.DEVNULL, stdout=subprocess.DEVNULL)
    time.sleep(delay)
    p.send_signal(signal.SIGKILL)
    p.wait()
    record, ghost = read_record(folder), ghost_time(folder)
    raced, set_aside = loaded_ghost(args.binary, folder, scratch)
    shutil.rmtree(scratch, ignore_errors=True)
    return record, ghost, raced, set_aside


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--binary", required=True)
    ap.add_argument("--kills", type=int, default=300)
    ap.add_argument("--seed", type=int, default=1)
    ap.add_argument("--jobs", type=int, default=4)
    ap.add_argument("--out", default="build/kill-campaign")
    args = ap.parse_args()
    os.makedirs(args.out, exist_ok=True)
    base, new_best, old_best, saved_at = prepare(args.binary, args.out)
    print(f"record before {old_best:.5f} s with its ghost; each run clears in {new_best:.5f} s "
          f"and saves about {saved_at:.2f} s after its start")
    states, bad = {}, 0
    with concurrent.futures.ThreadPoolExecutor(args.jobs) as pool:
        for record, ghost, raced, set_aside in pool.map(
                lambda k: round_(args, base, saved_at, k), range(args.kills)):
            name = lambda v: ("none" if v is None else "torn" if v == "torn" else
                              "new" if abs(v - new_best) < 1e-4 else
                              "old" if abs(v - old_best) < 1e-4 else f"{v}")
            raced_name = "none" if raced is None else name(raced)
            key = (name(record), name(ghost), raced_name, set_aside)
            states[key] = states.get(key, 0) + 1
            # The ghost raced must be the run of the record: never another.
            if raced is not None and (record is None or abs(raced - record) > 0.006):
                bad += 1
    print(f"{'record':>7} {'ghost file':>10} {'raced':>6} {'set aside':>9} {'rounds':>6}")
    for (r, g, raced, aside), n in sorted(states.items()):
        print(f"{r:>7} {g:>10} {raced:>6} {str(aside):>9} {n:>6}")
    print(f"{args.kills} kills; rounds that raced a ghost other than the record: {bad}")
    return 1 if bad else 0


if __name__ == "__main__":
    sys.exit(main())
