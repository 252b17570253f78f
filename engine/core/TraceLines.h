#pragma once
// Log lines that something outside the code reads: the scripts in scripts/,
// the browser tests in tests/web/ and the test suites wait for them or take
// figures from them. Each is written with the name below, never as a second
// literal, so that changing the text here is the one change the code needs;
// the readers say the same text (or a pattern of it) on their side, so change
// them too. A line is the name, then what the comment says follows it.
//
// The game's own lines of this kind are in game/flow/TraceLines.h.
namespace qv {

// trace, every message sent on the bus: "message <Type>" or "message <Type> <value>"
// (tests/web, scripts/stage-bounds.py: "message LoadEnd", "message TitleTransitionFinish").
inline constexpr const char kLineMessage[] = "message";
// trace, a navigation view entered: "view entered <View>" (tests/web, scripts/soak-script.py,
// the input scripts of the tests: "view entered Title").
inline constexpr const char kLineViewEntered[] = "view entered";
// trace, a window frame over its budget: "slow frame: <ms> ms; tick ..., prepare ..., draw ...,
// present ..." (scripts/window-figures.sh reads the milliseconds as the line's sixth word).
inline constexpr const char kLineSlowFrame[] = "slow frame";
// trace, the application lost or got back the focus (tests/web).
inline constexpr const char kLineApplicationPaused[] = "application paused";
inline constexpr const char kLineApplicationResumed[] = "application resumed";
// info, once a window is up: "window: <W>x<H> pixels, <renderer>, vsync <on|off>" (tests/web).
inline constexpr const char kLineWindow[] = "window";
// trace, in a browser, the canvas given fewer or more pixels: "render scale: <s> pixels per CSS
// pixel, <w>x<h> of <W>x<H> (frames late|frames on time, display <n> Hz)" (tests/web).
inline constexpr const char kLineRenderScale[] = "render scale";
// info, a screen capture written: "screen capture: <path>" (tests/web).
inline constexpr const char kLineScreenCapture[] = "screen capture";
// warning in a browser whose storage cannot be mounted (tests/web).
inline constexpr const char kLineStorageUnreadable[] = "the browser's storage could not be read";

} // namespace qv
