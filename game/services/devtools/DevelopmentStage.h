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

// Brings the UI to the view a replay's run was started from: true once that
// view is the current one and has come up or not as it had at the press.
// The view is entered only after start-up has brought up its first view, so
// the end of start-up never takes the UI elsewhere; a press made during
// start-up (--stage) is matched on the start-up view itself.
bool developmentShowView(qv::World& world, const std::string& view, bool up);

// Starts the stage as the replay's run was started (its stage button, START
// or NEXT STAGE after the stage it names), with the random generator and the
// frame clock put back as they stood. Call it where the UI answers presses
// (after the UI's frame step). false with a reason when the game cannot.
bool developmentStartAsRecorded(qv::World& world, const ReplayFile& run, std::string& error);
