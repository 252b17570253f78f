#!/usr/bin/env bash
# Records the runs the server's tests send, with the game's own headless
# runner: a clear of stages 1, 2 and 3 (one flick each) and a short run that
# goes back to the title from the Go Title? dialog (not a clear).
# Usage: record-replays.sh GAME_BINARY OUT_DIR
set -euo pipefail
game=$1
out=$2
rm -rf "$out"
mkdir -p "$out"
cat >"$out/clear.txt" <<'SCRIPT'
0 wait-log play starts
0.5 drag 0.5 0.7 0.3 0.5 0.1
0 wait-log replay saved
1 quit
SCRIPT
cat >"$out/back.txt" <<'SCRIPT'
0 wait-log play starts
0.5 key escape
0.5 button Yes Button
0 wait-log replay saved
0.5 quit
SCRIPT
record() { # stage script name
    local data="$out/data-$3"
    "$game" --headless --trace --max-seconds 400 --stage "$1" --data-dir "$data" --script "$out/$2" \
        --log "$out/$3.log"
    cp "$data/replays/last-stage-$(($1 - 1)).qvreplay" "$out/$3.qvreplay"
}
record 1 clear.txt stage1 &
record 2 clear.txt stage2 &
record 3 clear.txt stage3 &
record 1 back.txt back &
fail=0
for j in $(jobs -p); do wait "$j" || fail=1; done
[ "$fail" = 0 ] || { echo "record-replays: a run failed (logs in $out)" >&2; exit 1; }
rm -rf "$out"/data-*
ls -l "$out"/*.qvreplay
