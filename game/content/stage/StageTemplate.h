#pragma once
// Turns a checked stage file into the stage template the game controller
// instantiates: the stage root with its StageCtrl, the towers facing along
// the row (so that the order in which the stage and the towers set up does
// not matter), six cables per tower, the runner, the walking figures and the
// pulses, and the land around them.
#include "engine/core/Template.h"
#include "game/content/stage/StageData.h"

// What to leave out of a stage, for tests and tools that need only its row.
struct StageTemplateOptions {
    bool runner = true;  // the player object
    bool hazards = true; // the walking figures and the pulses
    bool visuals = true; // tower meshes and the land
};

qv::Template stageTemplate(const StageData& stage, StageTemplateOptions options = {});
