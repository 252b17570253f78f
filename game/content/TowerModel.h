#pragma once
// The steel lattice tower: four tapering legs with cross-braced panels, a
// cross arm for every pair of cable slots with an insulator string hanging
// from its tip, the cable anchored at the string's foot, and a peak. Built in
// the tower's own frame: it faces +z, +x is its right, y = 0 is the tower's
// foot, and the legs reach down `baseHeight` more to the ground.
#include "engine/render/Mesh.h"
#include "game/content/StageData.h"

#include <memory>

std::shared_ptr<const qv::Mesh> towerMesh(const StageData::Anchor (&anchors)[6], float baseHeight);
// The insulator strings, drawn apart from the steel (they are glazed).
std::shared_ptr<const qv::Mesh> insulatorMesh(const StageData::Anchor (&anchors)[6]);
