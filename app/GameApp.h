#pragma once
// Runs the game (or the engine demo) as the options say. Returns the exit code:
// 0 at quit or --max-seconds, 2 for bad input before the first frame, 3 when a
// script names a button that is not there.
#include "app/Options.h"

#include <iosfwd>

int runGame(const Options& options, std::ostream& err);
