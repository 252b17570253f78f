#pragma once
// Development shortcut behind --stage N: does what pressing stage button N does.
namespace qv {
class World;
}

// false when the UI is not up yet (call again on a later frame).
bool developmentStartStage(qv::World& world, int stageNumber);
