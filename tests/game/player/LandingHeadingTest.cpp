// After a landing the kicked cable rocks under the runner for a while; the
// runner must keep facing along its run, never turn round for a frame.
#include "PlayerWorld.h"

#include "game/stage/PowerTowerCtrl.h"

#include <gtest/gtest.h>

namespace {

// Ground direction from the runner's tower to the next one.
qv::Vec2 spanDirection(PlayerCtrl& p) {
    auto* t = p.currentPowerTower->getComponent<PowerTowerCtrl>();
    qv::Vec3 a = t->transform().position();
    qv::Vec3 b = t->nextPowerTower ? t->nextPowerTower->transform().position() : a;
    return glm::normalize(qv::Vec2(b.x - a.x, b.z - a.z));
}

} // namespace

TEST(LandingHeading, OverManyLandingsTheRunnerNeverFacesBackward) {
    PlayerWorld w(1);
    ASSERT_TRUE(w.runUntilPlaying());
    w.tick(30);
    PlayerCtrl& p = w.player();
    p.noDamageFlg = true; // nothing on the cables interferes
    int landings = 0, frames = 0, backward = 0;
    for (int jump = 0; jump < 40 && !w.main().stageClearFlg; ++jump) {
        // Down and up again between slots 1 and 2, short and long flicks.
        float length = jump % 3 == 0 ? 24.0f : 8.0f;
        p.jumpToFlick(qv::Vec2(0, jump % 2 == 0 ? -length : length), 0.1f);
        ASSERT_TRUE(w.runUntil([&] { return !p.jumpFlg; }, 3.0f));
        ++landings;
        for (int f = 0; f < 20 && !w.main().stageClearFlg; ++f) {
            w.tick();
            if (p.dropFlg || p.jumpFlg) break;
            qv::Vec3 facing = p.transform().forward();
            ++frames;
            if (glm::dot(qv::Vec2(facing.x, facing.z), spanDirection(p)) < 0.0f) ++backward;
        }
    }
    ASSERT_GE(landings, 30);
    EXPECT_EQ(backward, 0) << "of " << frames << " frames after " << landings << " landings";
}
