#pragma once
// A hand-built tower row for the stage tests: the real tower, cable and part
// templates, without the runner, the hazards or any visuals, set up one frame
// in (the stage has measured its distances, the towers face along the row).
#include "engine/core/World.h"
#include "game/content/stage/StageData.h"
#include "game/stage/CableCtrl.h"
#include "game/stage/PowerTowerCtrl.h"
#include "game/stage/StageCtrl.h"

#include <vector>

namespace stage_test {

inline constexpr float kDt = 1.0f / 60.0f;

// Towers standing at `feet`, with six anchors 2 units to either side at heights 21, 19, 17.
StageData rowData(std::vector<qv::Vec3> feet);

struct Row {
    explicit Row(const StageData& data);

    qv::World world;
    StageCtrl* stage = nullptr;

    int size() const { return static_cast<int>(stage->powerTowers.size()); }
    qv::GameObject& towerObject(int k) { return *stage->powerTowers[static_cast<size_t>(k)]; }
    PowerTowerCtrl& tower(int k) { return *towerObject(k).getComponent<PowerTowerCtrl>(); }
    CableCtrl& cable(int k, int slot) {
        return *tower(k).cables[static_cast<size_t>(slot)]->getComponent<CableCtrl>();
    }
    // The stage lays every tower's cables.
    void lay() { stage->cablesCals(); }
    void tick(int frames = 1) {
        for (int i = 0; i < frames; ++i)
            world.tick(kDt);
    }
    void run(float seconds) { tick(static_cast<int>(seconds / kDt + 0.5f)); }
    // Summed part speed of tower k's six cables.
    float towerSpeed(int k);
};

} // namespace stage_test
