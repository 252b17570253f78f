#pragma once
// What a stage's look adds to its land (see StageLook): the sun, clouds
// drifting high over the land, one landmark beyond the row's far end, and
// the runner's shadow. Meshes are made once per stage and shared.
#include "game/content/stage/StageData.h"
#include "game/content/stage/StageLook.h"

#include <memory>

namespace qv {
class GameObject;
}

struct SceneryMeshes;
std::shared_ptr<const SceneryMeshes> makeSceneryMeshes(const StageLook& look);

// Builds them under `parent` (the stage root); `runner` may be null (no shadow).
void buildScenery(qv::GameObject& parent, const StageData& stage, const StageLook& look,
                  const SceneryMeshes& meshes, qv::GameObject* runner);
