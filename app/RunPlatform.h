#pragma once
// What a run of the game does differently on the desktop and in a browser,
// so that the steps of runGame read the same on both. RunPlatformDesktop.cpp
// and RunPlatformBrowser.cpp each build for one of them.
#include "engine/core/Log.h"

#include <functional>
#include <iosfwd>
#include <string>

namespace qv {
class World;
}

namespace runplatform {

// Where a log line goes besides the log file: on the desktop, warnings and
// errors to `err`; in a browser, every line to the console.
void echoLogLine(qv::LogLevel level, const std::string& line, std::ostream& err);

// Problems of the browser's storage reach the development log (nothing to do
// on the desktop, where the data folder reports its own).
void reportStorageProblems(qv::World& world);

// Whether a recorded run can be played back here: on the desktop always; in
// the web build headless only (its entry for node, not the page).
bool replaysPlayHere(bool headless);

// The signal that asked a headless run to end: 0 while none has.
int stopSignal();

// Runs frames until `frame` returns false. On the desktop a plain loop
// (headless, SIGTERM and SIGINT set stopSignal() meanwhile) that returns when
// the run is over; so does a headless run of the web build (its entry for
// node). In a browser the page calls `frame` once per display frame and this
// never returns: the caller's stack, where the frame's state lives, stays as it is.
void runFrames(std::function<bool()> frame, bool headless);

} // namespace runplatform
