#pragma once
// The game's log lines that something outside the code reads (the scripts in
// scripts/, the browser tests in tests/web/, the test suites' input scripts).
// Written with these names only; the readers say the same text on their
// side, so a change here is a change there too. The engine's lines of this
// kind are in engine/core/TraceLines.h.

// trace, the cables have settled and the runner runs: "play starts: cables settled, summed part
// speed <s>" (tests/web, scripts/window-figures.sh, the tests' "wait-log play starts").
inline constexpr const char kLinePlayStarts[] = "play starts";
// info, the same moment without tracing: the loading ends and the UI is told (tests/web times a
// stage's loading by it as a player, untraced, meets it).
inline constexpr const char kLineLoadEndSent[] = "ローディング終了のメッセージバスをUIに送信";
// trace, a flick taken: "jump from slot <a> to slot <b>: distance ..." (tests/web).
inline constexpr const char kLineJump[] = "jump from slot";
// trace, a jump ended on a cable: "landed on slot <k> at distance <d>" (tests/web).
inline constexpr const char kLineLanded[] = "landed on slot";
// trace, a stage button was given its record: "stage button <n> shows the best time <t>"
// (tests/web).
inline constexpr const char kLineBestTimeShown[] = "shows the best time";
// info, --stage N at work: "--stage <n>: pressing stage button <n>" (scripts/window-figures.sh
// times the press to "play starts").
inline constexpr const char kLinePressingStageButton[] = "pressing stage button";
// info, a run's replay written: "replay saved: <path> (<n> frames, <m> bytes)" (the tests'
// input scripts wait for it).
inline constexpr const char kLineReplaySaved[] = "replay saved";
// trace, the focus lost during play: "interrupted during play: ..." (tests/web).
inline constexpr const char kLineInterrupted[] = "interrupted during play";
// info, the run's distance and speed at every tower (scripts/soak.py checks them).
inline constexpr const char kLineDistance[] = "距離：";
inline constexpr const char kLineSpeed[] = "速度：";
// info, the goal reached (scripts/soak.py counts clears by it).
inline constexpr const char kLineStageClearCalled[] = "OnReceive_StageClear called";
// trace, how a headless run ended: "run ended by <--max-seconds|quit|SIGTERM|SIGINT>".
inline constexpr const char kLineRunEndedBy[] = "run ended by";
