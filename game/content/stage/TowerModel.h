#pragma once
// The steel lattice tower: four tapering legs with cross-braced panels, a
// cross arm for every pair of cable slots with an insulator string hanging
// from its tip, the cable anchored at the string's foot, and a peak. Built in
// the tower's own frame: it faces +z, +x is its right, y = 0 is the tower's
// foot, and the legs reach down `baseHeight` more to the ground.
#include "engine/render/Mesh.h"
#include "game/content/stage/StageData.h"

#include <memory>
#include <vector>

//
// Detail levels for towers seen from afar: Thin builds every member as a
// three-sided prism (half the triangles of a box, the same weight from a
// distance), Bare also leaves out the braces.
enum class TowerDetail { Full, Thin, Bare };
// From these distances (camera to the tower's middle) on, the lighter levels
// are drawn; nearer, the full tower.
constexpr float kTowerThinFrom = 28.0f;
constexpr float kTowerBareFrom = 90.0f;
constexpr float kInsulatorThinFrom = 25.0f;
constexpr float kInsulatorBareFrom = 60.0f;

std::shared_ptr<const qv::Mesh> towerMesh(const StageData::Anchor (&anchors)[6], float baseHeight,
                                          TowerDetail detail = TowerDetail::Full);
// The full tower in parts (body sections, head panels, peak, arms) that
// together make towerMesh(..., Full): near the camera each part fades or
// stays on its own, so a fading tower costs only the parts that fade.
std::vector<std::shared_ptr<const qv::Mesh>> towerParts(const StageData::Anchor (&anchors)[6],
                                                        float baseHeight);
// The insulator strings, drawn apart from the steel (they are glazed).
std::shared_ptr<const qv::Mesh> insulatorMesh(const StageData::Anchor (&anchors)[6],
                                              TowerDetail detail = TowerDetail::Full);
