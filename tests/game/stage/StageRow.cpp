/*
 * Builds a small stage from given tower feet and runs its first frame, leaving the cables for the
 * test to lay.
 */
#include "StageRow.h"

#include "game/content/stage/PhysicsLayers.h"
#include "game/content/stage/StageTemplate.h"

namespace stage_test {

StageData rowData(std::vector<qv::Vec3> feet) {
    StageData d;
    d.name = "TestRow";
    d.towers = std::move(feet);
    const float heights[3] = {21, 19, 17};
    // Slots 0 to 2 hang at x = 2 and slots 3 to 5 at x = -2, so slot 4 is at (-2, 19).
    for (int s = 0; s < 6; ++s)
        d.anchors[s] = {s < 3 ? 2.0f : -2.0f, heights[s % 3]};
    d.goalIndex = static_cast<int>(d.towers.size()) - 1;
    return d;
}

Row::Row(const StageData& data) {
    configurePhysics(world);
    StageTemplateOptions bare;
    bare.runner = bare.hazards = bare.visuals = false;
    qv::GameObject& root = world.instantiate(stageTemplate(data, bare));
    stage = root.getComponent<StageCtrl>();
    tick();
}

float Row::towerSpeed(int k) {
    float sum = 0;
    for (int s = 0; s < 6; ++s)
        sum += cable(k, s).partsVelocity();
    return sum;
}

} // namespace stage_test
