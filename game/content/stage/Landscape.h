#pragma once
// The land around a tower row: the ground, fields, houses, trees, a mound
// under every tower that stands above the ground, and a ring of far hills on
// the horizon for the fog to swallow.
#include "game/content/stage/StageData.h"
#include "game/content/stage/StageLook.h"

#include <memory>
#include <vector>

namespace qv {
class GameObject;
}

// The meshes of one stage's land, made once and shared by its instances.
struct LandscapeMeshes;
std::shared_ptr<const LandscapeMeshes> makeLandscapeMeshes(const StageData& stage,
                                                           const StageLook& look);

// The decoration a stage scatters (from its seed), added to its explicit lists.
void scatterDecoration(StageData& stage, const StageLook& look);

// The mound under each tower that stands above the ground, as the land builds it.
struct LandMound {
    float x = 0, z = 0, radius = 1, height = 0;
};
std::vector<LandMound> landMounds(const StageData& stage);

// Builds the land under `parent` (the stage root).
void buildLandscape(qv::GameObject& parent, const StageData& stage, const LandscapeMeshes& meshes,
                    const StageLook& look);
