#!/usr/bin/env python3
"""Plays the costliest replay and ghost files of at most 256 KiB that the game
accepts (written by qv_hostile_files, plus any files named with --file) under
a 512 MiB address-space limit, and prints each run's peak memory and wall
time. Fails when one uses more than 256 MiB, runs longer than 30 s, or ends
other than with 0, 1 (a replay that diverges) or 2 (a file refused).

Usage: scripts/hostile-limits.py [--build DIR] [--real-run FILE] [--file FILE ...]
  --build DIR      the build tree with app/quorvane and tests/fuzz/qv_hostile_files
                   (default build/release)
  --real-run FILE  a recorded run of stage 1, repeated up to the size limit
"""
import argparse
import os
import shutil
import subprocess
import sys
import tempfile

LIMIT_AS = 512 << 20
MAX_RSS_KB = 256 * 1024
MAX_SECONDS = 30.0


def measured(cmd):
    """Exit code, peak resident KiB and wall seconds of `cmd` under the limit."""
    timing = tempfile.NamedTemporaryFile(delete=False)
    timing.close()
    full = ["prlimit", f"--as={LIMIT_AS}", "/usr/bin/time", "-o", timing.name, "-f", "%M %e"] + cmd
    try:
        rc = subprocess.run(full, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            timeout=120).returncode
    except subprocess.TimeoutExpired:
        return "timeout", 0, 120.0
    fields = open(timing.name).read().split()
    os.unlink(timing.name)
    # time(1) says "Command exited with non-zero status N" on a line before.
    return rc, int(fields[-2]), float(fields[-1])


def main():
    ap = argparse.ArgumentParser()
    ap.add_argument("--build", default="build/release")
    ap.add_argument("--real-run")
    ap.add_argument("--file", action="append", default=[])
    args = ap.parse_args()
    game = os.path.join(args.build, "app", "quorvane")
    tool = os.path.join(args.build, "tests", "fuzz", "qv_hostile_files")
    work = tempfile.mkdtemp(prefix="qv-hostile-")
    files = os.path.join(work, "files")
    os.makedirs(files)
    subprocess.run([tool, files] + ([args.real_run] if args.real_run else []), check=True,
                   stdout=subprocess.DEVNULL)
    runs = []
    for name in sorted(os.listdir(files)) + args.file:
        path = name if os.path.isabs(name) else os.path.join(files, name)
        data = os.path.join(work, "data-" + os.path.basename(name))
        if path.endswith(".qvreplay"):
            cmd = [game, "--headless", "--replay", path, "--data-dir", data]
        elif path.endswith(".ghost"):
            os.makedirs(os.path.join(data, "ghosts"))
            shutil.copy(path, os.path.join(data, "ghosts", "stage-0.ghost"))
            shutil.copy(path[:-len(".ghost")] + ".records", os.path.join(data, "records.txt"))
            cmd = [game, "--headless", "--stage", "1", "--max-seconds", "60", "--data-dir", data]
        else:
            continue
        rc, rss, secs = measured(cmd)
        runs.append((os.path.basename(path), os.path.getsize(path), rc, rss, secs))
    shutil.rmtree(work, ignore_errors=True)
    print(f"{'file':<40} {'bytes':>7} {'exit':>5} {'peak MiB':>9} {'seconds':>8}")
    failed = 0
    for name, size, rc, rss, secs in runs:
        bad = rc not in (0, 1, 2) or rss > MAX_RSS_KB or secs > MAX_SECONDS or size > 256 * 1024
        failed += bad
        print(f"{name:<40} {size:>7} {rc!s:>5} {rss / 1024:>9.1f} {secs:>8.2f}{'  <- over' if bad else ''}")
    print(f"limits: address space {LIMIT_AS >> 20} MiB; at most {MAX_RSS_KB >> 10} MiB resident "
          f"and {MAX_SECONDS:.0f} s each; {failed} over")
    return 1 if failed else 0


if __name__ == "__main__":
    sys.exit(main())
