#!/usr/bin/env bash
# Runs the game in a real window under an X server and prints, per stage, the
# frame rate while loading and while playing, the time from the stage button
# to play, how many loading frames overran the frame budget and the slowest of
# them, and the peak memory, as min / median over several runs.
#
#   scripts/window-figures.sh [options]
#     --binary PATH      the game (default build/release/app/quorvane)
#     --stages "1 2 3"   stage buttons to press; "title" measures the title
#     --runs N           runs per stage (default 3)
#     --seconds S        seconds of play measured per run (default 6)
#     --window WxH       window size (default 540x960)
#     --display :N       X display; started with Xvfb when nobody serves it
#                        (default $DISPLAY, else :99)
#     --phone CORE       phone-class: two software raster threads
#                        (LP_NUM_THREADS=2) and the game pinned to CORE
#     --offscreen        SDL's offscreen driver instead of an X server (no
#                        display: its frame rates say little, its memory a lot)
#     --keep DIR         keep each run's log in DIR
#
# Figures come from the game's own trace: every log line carries the frame
# number and the unscaled seconds since start. Loading runs from the stage
# button to "play starts"; play is measured from one second after that (the
# in-game view has come up) to the end of the run. A frame whose own work
# overran 1/60 s logs a "slow frame" line. Peak memory is the
# process's maximum resident set, from /usr/bin/time. The lines read here are named in
# engine/core/TraceLines.h and game/flow/TraceLines.h.
set -euo pipefail
cd "$(dirname "$0")/.."

binary=build/release/app/quorvane
stages="1 2 3"
runs=3
seconds=6
window=540x960
display="${DISPLAY:-:99}"
core=""
keep=""
offscreen=""
while [ $# -gt 0 ]; do
    case "$1" in
    --binary) binary="$2"; shift 2 ;;
    --stages) stages="$2"; shift 2 ;;
    --runs) runs="$2"; shift 2 ;;
    --seconds) seconds="$2"; shift 2 ;;
    --window) window="$2"; shift 2 ;;
    --display) display="$2"; shift 2 ;;
    --phone) core="$2"; shift 2 ;;
    --keep) keep="$2"; shift 2 ;;
    --offscreen) offscreen=1; shift ;;
    -h | --help) awk 'NR > 1 && /^#/ { sub(/^# ?/, ""); print; next } NR > 1 { exit }' "$0"; exit 0 ;;
    *) echo "window-figures: unknown option $1 (see --help)" >&2; exit 2 ;;
    esac
done
case "$runs" in '' | *[!0-9]* | 0) echo "window-figures: --runs needs a whole number above 0" >&2; exit 2 ;; esac
[ -x "$binary" ] || { echo "window-figures: no game binary at $binary (build the release preset)" >&2; exit 2; }
[ -x /usr/bin/time ] || { echo "window-figures: /usr/bin/time is missing (apt-get install time)" >&2; exit 2; }

work=$(mktemp -d)
xvfb_pid=""
cleanup() {
    [ -n "$xvfb_pid" ] && kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

driver=()
if [ -n "$offscreen" ]; then
    driver=(env SDL_VIDEODRIVER=offscreen)
elif ! xdpyinfo -display "$display" >/dev/null 2>&1 && ! DISPLAY="$display" xdotool getdisplaygeometry >/dev/null 2>&1; then
    command -v Xvfb >/dev/null || { echo "window-figures: no X server on $display and no Xvfb" >&2; exit 2; }
    Xvfb "$display" -screen 0 1280x1024x24 >"$work/xvfb.log" 2>&1 &
    xvfb_pid=$!
    sleep 1
fi

prefix=()
if [ -n "$core" ]; then
    prefix=(env LP_NUM_THREADS=2 taskset -c "$core")
fi

# One run's figures from its trace: loading fps, play fps, press-to-play s.
figures() {
    awk -v play="$seconds" '
        function at(f, t) { frame = f; time = t }
        { at($1, $2) }
        /info: --stage [0-9]+: pressing/ { pf = $1; pt = $2 }
        /trace: play starts/ { sf = $1; st = $2 }
        # Loading frames whose own work overran the budget, and the slowest.
        /trace: slow frame: / && pf != "" && sf == "" { ++slow; ms = $6 + 0; if (ms > worst) worst = ms }
        sf != "" && mf == "" && $2 >= st + 1.0 { mf = $1; mt = $2 }
        END {
            if (pf == "") { pf = 0; pt = 0 }   # the title: no button pressed
            if (sf == "") { print "none none none none none"; exit }
            load = (st > pt) ? (sf - pf) / (st - pt) : 0
            fps = (mt != "" && time > mt) ? (frame - mf) / (time - mt) : 0
            printf "%.1f %.1f %.2f %d %.1f\n", load, fps, st - pt, slow, worst
        }' "$1"
}

# min / median of a column of numbers.
minmed() {
    sort -g | awk '{ v[NR] = $1 } END {
        if (NR == 0) { print "-"; exit }
        m = (NR % 2) ? v[(NR + 1) / 2] : (v[NR / 2] + v[NR / 2 + 1]) / 2
        printf "%g / %g", v[1], m }'
}

echo "window $window${offscreen:+ (offscreen)}, $runs runs per stage, ${seconds} s of play, binary $binary"
if [ -n "$core" ]; then
    echo "phone-class: LP_NUM_THREADS=2, pinned to core $core"
fi
printf '%-6s %-12s %-12s %-14s %-14s %-12s %-16s\n' stage "loading fps" "play fps" "press->play s" \
    "slow loading" "slowest ms" "peak MB (max)"
for stage in $stages; do
    : >"$work/rows"
    for run in $(seq 1 "$runs"); do
        log="$work/log-$stage-$run.txt"
        args=(--window "$window" --trace --log "$log" --data-dir "$work/data-$stage-$run")
        if [ "$stage" = title ]; then
            args+=(--max-seconds "$seconds")
        else
            # Play for the measured seconds after the in-game view came up,
            # then quit; the time limit only guards against a stage that
            # never starts.
            printf '0 wait-log play starts\n%s quit\n' "$((seconds + 1))" >"$work/script"
            args+=(--stage "$stage" --script "$work/script" --max-seconds "$((seconds + 60))")
        fi
        if ! DISPLAY="$display" SDL_AUDIODRIVER=dummy /usr/bin/time -f '%M' -o "$work/rss" \
            "${driver[@]}" "${prefix[@]}" "$binary" "${args[@]}" >/dev/null 2>"$work/stderr"; then
            echo "window-figures: stage $stage run $run failed:" >&2
            tail -5 "$work/stderr" >&2
            exit 1
        fi
        if [ "$stage" = title ]; then
            # The title never "starts play": its whole run after the first
            # second is the play figure.
            row=$(awk -v s=1.0 '{ f = $1; t = $2 } mf == "" && $2 >= s { mf = $1; mt = $2 }
                END { printf "none %.1f none none none\n", (t > mt) ? (f - mf) / (t - mt) : 0 }' "$log")
        else
            row=$(figures "$log")
        fi
        echo "$row $(($(tail -1 "$work/rss") / 1024))" >>"$work/rows"
        [ -n "$keep" ] && mkdir -p "$keep" && cp "$log" "$keep/"
    done
    col() { awk -v c="$1" '$c != "none" { print $c }' "$work/rows" | minmed; }
    peak=$(awk '{ print $6 }' "$work/rows" | sort -g | tail -1)
    printf '%-6s %-12s %-12s %-14s %-14s %-12s %-16s\n' "$stage" "$(col 1)" "$(col 2)" "$(col 3)" \
        "$(col 4)" "$(col 5)" "$(col 6) ($peak)"
done
