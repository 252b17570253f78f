#pragma once
// A power tower of the stage's row: six cable anchors (slots 0, 1, 2 on the
// right seen from behind the runner, 3, 4, 5 on the left, each column
// numbered from the top) and the six cables that leave it for the next tower.
//
// Before its first frame the tower turns to face along the row. When the
// stage lays its cables, the tower points each cable at the next tower, lays
// the cable's parts on the straight line between the two anchors, switches on
// a rare decoration here and there, and a frame later fits the cable's two
// end lines. While the stage loads for play, the tower has its cables build
// their parts ahead, a few a frame, so that laying them only takes them in.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

#include <vector>

class PowerTowerCtrl final : public qv::Component {
public:
    qv::Ref<qv::GameObject> nextPowerTower;        // empty for the last tower
    int index = 0;                                 // place in the stage's row
    qv::Ref<qv::GameObject> prevPowerTower;        // empty for the first tower
    std::vector<qv::Ref<qv::GameObject>> cablePos; // the six anchors, by slot
    std::vector<qv::Ref<qv::GameObject>> cables;   // the six cables (CableCtrl), by slot
    std::vector<float>
        distance; // per slot: this anchor's distance along the slot from the first tower

    void start() override;

    // Lays out this tower's cables toward the next tower.
    void cablesCals();
    // Freezes or releases all six cables.
    void cablesFix(bool flg);
    // Switches the drawing of every cable part on.
    void cablesAppear();
    // Has the cables build their parts ahead, a few a frame, until they are
    // laid (the stage asks when it loads for play). The last tower has none
    // to build.
    void prepareCables();

    // The yaw (degrees, 0..360) the facing rule gives a tower at `self` with
    // these neighbours (either may be missing, not both); the stage builder
    // uses it too, so towers are built already facing along the row.
    static float facingYaw(const qv::Vec3* prev, qv::Vec3 self, const qv::Vec3* next);

    // Parts each cable builds ahead per frame while the stage loads, from the
    // third frame after prepareCables (the stage's first two frames build and
    // first draw it):
    // stage 3's 78 cables build 780 a frame (1-2 ms) and are ready after
    // three frames of the loading view's six.
    static constexpr int kPartsPreparedPerFrame = 10;

private:
    qv::Routine Timer(int cnt);
    qv::Routine preparing();
};
