#pragma once
// The game scene as a scene editor would lay it out: the game controller and
// the shared objects it hands to the stages and the runner.
#include "engine/core/Template.h"

#include <string>
#include <vector>

namespace qv {
class World;
}

// Builds the game scene into `world` (call from the scene's builder). The
// title stage and the play stages are the controller's templates.
void buildGameScene(qv::World& world, const qv::Template& titleStage,
                    const std::vector<qv::Template>& stages);
