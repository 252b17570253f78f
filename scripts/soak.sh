#!/usr/bin/env bash
# Soak: headless runs of the title and every stage under a seeded random input
# script, each for HOURS of game time (default 0.05, three minutes), checked
# for exit codes, errors, non-finite numbers, records and memory; prints one
# table and fails when a run fails a check.
# Usage: scripts/soak.sh [hours] [--binary PATH] [--seed N] [--out DIR] [--jobs N]
#        [--autopilot-runs N]  (then the autopilot on every play stage, its replay played back)
# Without --binary it builds and uses the release game.
set -euo pipefail
cd "$(dirname "$0")/.."
hours=0.05
if [ $# -gt 0 ] && [[ "$1" != --* ]]; then
    hours="$1"
    shift
fi
binary=""
for arg in "$@"; do
    [ "$arg" = "--binary" ] && binary=yes
done
if [ -z "$binary" ]; then
    bash scripts/install-deps.sh
    cmake --preset release >/dev/null
    cmake --build --preset release --target quorvane
    set -- --binary build/release/app/quorvane "$@"
fi
exec python3 scripts/soak.py --hours "$hours" "$@"
