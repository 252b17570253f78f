#!/usr/bin/env bash
# The same run on the desktop build and the web build, bit for bit:
#  1. the engine's float functions hash alike over their table (float-table);
#  2. stages 1-3 played headless from the same input script (flicks, shocks, a
#     knock-off) write the same development log, line for line, in both builds:
#     the same stage layout (every figure's and pulse's start), jumps, hits and
#     clear time;
#  3. each of those runs' replay, recorded by the desktop build, reproduces in
#     the web build (its headless entry under node): the same clear time,
#     landings and per-frame digests;
#  4. stages 1-3 played by touch in headless chromium (stage 1's phone turned
#     sideways and back on the way) reproduce in the desktop build's
#     --headless --replay.
# Run after scripts/test.sh and scripts/web-test.sh (it uses build/debug and
# build/web, and builds the web build's two node programs).
# Env: NATIVE (default build/debug), PORT (chromium's page server; default a free one).
set -euo pipefail
cd "$(dirname "$0")/.."
native=${NATIVE:-build/debug}
port=${PORT:-0}
out=$PWD/build/cross-build
game=$PWD/$native/app/quorvane
node=(node --no-experimental-fetch)
web_game=$PWD/build/web/app/quorvane-node.js
export QV_STAGES_DIR=$PWD/data/stages
# Nothing of these runs lands in a player's own data folder.
export XDG_DATA_HOME=$out/data-home
fail=0
t0=$(date +%s)

cmake --build --preset web --target quorvane-node float-table >/dev/null
[ -x "$game" ] || { echo "cross-build: no $game (run scripts/test.sh first)" >&2; exit 2; }
rm -rf "$out"
mkdir -p "$out" "$XDG_DATA_HOME"

# 1. The float functions.
"$native/tests/crossbuild/float-table" >"$out/float-native.txt"
"${node[@]}" build/web/tests/crossbuild/float-table.js >"$out/float-web.txt"
if diff -u "$out/float-native.txt" "$out/float-web.txt"; then
    echo "PASS the float functions hash alike: $(tr '\n' ' ' <"$out/float-native.txt" | cut -c1-60)..."
else
    echo "FAIL the float functions differ between the builds"
    fail=1
fi

# 2 and 3. The same script in both builds, then the desktop's replay in the web build.
for stage in 1 2 3; do
    script=tests/crossbuild/stage-$stage.txt
    for build in native web; do
        rm -rf "$out/data-$stage"
        run=("$game")
        [ "$build" = web ] && run=("${node[@]}" "$web_game")
        "${run[@]}" --headless --trace --stage "$stage" --max-seconds 200 --data-dir "$out/data-$stage" \
            --script "$script" --log "$out/stage-$stage-$build.log" >/dev/null 2>&1 ||
            { echo "FAIL stage $stage: the $build build's run failed"; fail=1; }
        [ "$build" = native ] && cp "$out/data-$stage/replays/last-stage-$((stage - 1)).qvreplay" \
            "$out/native-stage-$stage.qvreplay"
    done
    log=$out/stage-$stage-native.log
    layout=$(grep -cE 'walking figure .* starts on slot|pulse .* sits on slot' "$log" || true)
    what="$(grep -c 'jump from' "$log" || true) jumps, $(grep -c 'shocked by' "$log" || true) shocks, $(grep -c 'hit by walking figure' "$log" || true) knock-offs"
    if cmp -s "$log" "$out/stage-$stage-web.log"; then
        echo "PASS stage $stage: the same log in both builds ($(wc -l <"$log") lines; $layout figures and pulses placed alike; $what)"
    else
        echo "FAIL stage $stage: the logs differ:"
        diff "$log" "$out/stage-$stage-web.log" | head -n 8
        fail=1
    fi
    if report=$("${node[@]}" "$web_game" --headless --replay "$out/native-stage-$stage.qvreplay" 2>&1); then
        echo "PASS stage $stage: the desktop's replay reproduces in the web build: $(grep -E '^replay: (clear|landings|reproduced)' <<<"$report" | tr '\n' ' ')"
    else
        echo "FAIL stage $stage: the desktop's replay does not reproduce in the web build:"
        tail -n 6 <<<"$report"
        fail=1
    fi
done

# 4. Runs played by touch in chromium, checked by the desktop build. Stage 1's
#    phone is turned sideways and back upright during play (the game pauses
#    under the turn-your-phone card, NO goes on): the replay holds both screen
#    sizes and the pause, and plays them back on their frames.
if node tests/web/record-replays.cjs --port "$port" --out "$out" --stages 1,2,3 --turned 1; then
    for stage in 1 2 3; do
        if ! report=$("$game" --headless --replay "$out/web-stage-$stage.qvreplay" 2>&1); then
            echo "FAIL stage $stage: chromium's touch run does not reproduce in the desktop build:"
            tail -n 6 <<<"$report"
            fail=1
            continue
        fi
        # "replay: screen sizes recorded 915x412@405 412x915@446, played (the same)"
        screens=$(sed -n 's/^replay: screen sizes recorded //p' <<<"$report")
        if [ "$stage" = 1 ] && ! { [[ "${screens%%, played *}" =~ ^915x412@[0-9]+\ 412x915@[0-9]+$ ]] &&
            [ "${screens%%, played *}" = "${screens##*, played }" ]; }; then
            echo "FAIL stage 1: chromium's turned run does not play back the turn and its return: ${screens:-no screen sizes}"
            fail=1
            continue
        fi
        echo "PASS stage $stage: chromium's touch run reproduces in the desktop build: $(grep -E '^replay: (clear|landings|screen|reproduced)' <<<"$report" | tr '\n' ' ')"
    done
else
    echo "FAIL chromium did not play every stage to its goal"
    fail=1
fi

echo "cross-build: $(($(date +%s) - t0)) s"
[ "$fail" = 0 ] && echo "ALL PASS" || echo "FAILED"
exit "$fail"
