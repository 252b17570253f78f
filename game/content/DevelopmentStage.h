#pragma once
// Development shortcuts: --stage N does what pressing stage button N does;
// a replay shows the view its run was started from and starts the stage the
// way the run did.
#include <string>

namespace qv {
class World;
}
struct ReplayFile;

// false when the UI is not up yet (call again on a later frame).
bool developmentStartStage(qv::World& world, int stageNumber);

// Enters the UI view if it is not the current one; false when the UI is not
// up yet.
bool developmentShowView(qv::World& world, const std::string& view);

// Starts the stage as the replay's run was started (its stage button, START
// or NEXT STAGE after the stage it names), with the random generator and the
// frame clock put back as they stood. Call it where the UI answers presses
// (after the UI's frame step). false with a reason when the game cannot.
bool developmentStartAsRecorded(qv::World& world, const ReplayFile& run, std::string& error);
