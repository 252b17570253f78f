#pragma once
// Another player's run to race instead of the own best: a run from the world
// list or the run behind a challenge link, as the race server made its ghost.
#include "game/race/GhostRun.h"

#include <string>

struct RivalGhost {
    GhostRun run;              // checked: a whole ghost of `run.stage`
    std::string name;          // the rival's display name, made safe to show
    int runId = 0;             // the server's number of the run
    std::string challengeCode; // the link's code when it came from one; else empty
};
