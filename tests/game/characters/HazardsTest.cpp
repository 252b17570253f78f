// The walking figures and the pulses on the first play stage of the real
// game: where they start, how a figure walks its slot and turns at the ends
// of the row, how both leap ahead of the runner, and how a pulse rides its
// cable only while the game is in play.
#include "game/player/PlayerWorld.h"

#include "engine/anim/Animator.h"
#include "engine/physics/Rigidbody.h"
#include "game/characters/EnemyCtrl.h"
#include "game/characters/EnemyVoltCtrl.h"
#include "game/stage/CableCtrl.h"
#include "game/stage/PowerTowerCtrl.h"

#include <gtest/gtest.h>
#include <string>

namespace {

CableCtrl* cableAt(const qv::GameObject* tower, int slot) {
    auto* t = tower ? tower->getComponent<PowerTowerCtrl>() : nullptr;
    return t ? t->cables[static_cast<size_t>(slot)]->getComponent<CableCtrl>() : nullptr;
}

EnemyCtrl& figure(PlayerWorld& w, size_t i) {
    return *w.stage().enemys[i]->getComponent<EnemyCtrl>();
}
EnemyVoltCtrl& pulse(PlayerWorld& w, size_t i) {
    return *w.stage().enemyVolts[i]->getComponent<EnemyVoltCtrl>();
}

float lineOf(PlayerWorld& w, int slot) {
    return w.stage().allDistance[static_cast<size_t>(slot)];
}

// Play has started and the runner holds still (its run step is skipped while
// it counts as jumping, and no hit test runs).
struct Playing : ::testing::Test {
    PlayerWorld w{1};
    void SetUp() override {
        ASSERT_TRUE(w.runUntilPlaying());
        w.player().jumpFlg = true;
    }
};

} // namespace

TEST_F(Playing, FiguresStartOnTheirSpanWalkAtTheirSpeedAndWeighTheirCable) {
    ASSERT_EQ(w.stage().enemys.size(), 3u);
    for (size_t i = 0; i < 3; ++i) {
        EnemyCtrl& e = figure(w, i);
        SCOPED_TRACE(e.gameObject().name());
        // Placed by the fraction of its start span, walking at its own speed.
        auto* start = e.startPowerTower->getComponent<PowerTowerCtrl>();
        size_t s = static_cast<size_t>(e.moveActiveCableIndex);
        EXPECT_GE(e.startPowerTowerPercent, 0.1f);
        EXPECT_LE(e.startPowerTowerPercent, 0.9f);
        EXPECT_GE(e.baseSpeed, 3.0f);
        EXPECT_LE(e.baseSpeed, 4.0f);
        EXPECT_FLOAT_EQ(std::abs(e.speed), e.baseSpeed);
        EXPECT_GT(e.posDistance, start->distance[s]);
        ASSERT_TRUE(e.animator);
        EXPECT_FLOAT_EQ(e.animator->getFloat("Speed"), e.animeSpeed);
        // Animated, never physical: every bone kinematic, only its own trigger box on.
        for (const auto& rb : e.AllRagdollRigidbodies[0])
            EXPECT_TRUE(rb->isKinematic());
        for (const auto& c : e.AllRagdollCapsuleColliders[0])
            EXPECT_FALSE(c->enabled());
        auto* box = e.gameObject().getComponent<qv::BoxCollider>();
        EXPECT_TRUE(box->enabled());
        EXPECT_TRUE(box->isTrigger());
    }

    for (int frame = 0; frame < 20; ++frame) {
        w.tick();
        for (size_t i = 0; i < 3; ++i) {
            EnemyCtrl& e = figure(w, i);
            SCOPED_TRACE(e.gameObject().name());
            EXPECT_NEAR(e.posDistance - e.posDistanceBack, e.speed * PlayerWorld::kDt, 1e-4f);
            // On its cable, at its fraction, facing the way it walked.
            CableCtrl* cable = cableAt(e.currentPowerTower.get(), e.moveActiveCableIndex);
            ASSERT_NE(cable, nullptr);
            qv::Vec3 at = cable->calcCablePos(e.posPercent);
            EXPECT_NEAR(glm::distance(e.transform().position(), at), 0.0f, 1e-4f);
            // (Seen from above: it does not lean with the cable's slope.)
            qv::Vec3 moved = e.posBuf - e.posBufOld;
            moved.y = 0;
            qv::Vec3 forward = e.transform().rotation() * qv::Vec3(0, 0, 1);
            EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
            EXPECT_GT(glm::dot(forward, glm::normalize(moved)), 0.9999f);
            // The part it stands on is the heavy one, unless a figure after it in
            // the frame stands next to it on the same cable (its neighbours go light).
            qv::GameObject* part = cable->getCableParts(e.posPercent);
            bool neighbourAfter = false;
            for (size_t o = i + 1; o < 3; ++o) {
                EnemyCtrl& other = figure(w, o);
                if (cableAt(other.currentPowerTower.get(), other.moveActiveCableIndex) != cable)
                    continue;
                int gap = static_cast<int>(other.posPercent / 0.033333335f) -
                          static_cast<int>(e.posPercent / 0.033333335f);
                neighbourAfter = neighbourAfter || gap == 1 || gap == -1;
            }
            if (!neighbourAfter) {
                EXPECT_FLOAT_EQ(part->getComponent<qv::Rigidbody>()->mass(), 0.3f) << frame;
            }
        }
    }
}

TEST_F(Playing, AFigureTurnsBackAtBothEndsOfTheRow) {
    EnemyCtrl& e = figure(w, 0);
    float line = lineOf(w, e.moveActiveCableIndex);
    struct Case {
        float from, speed, dt, to, speedAfter;
    };
    // 0.5 units from the start walking back at 3 for a quarter second; and a
    // step that takes it 2 units past the end.
    const Case cases[] = {
        {0.5f, -3.0f, 0.25f, 0.25f, 3.0f},
        {line - 1.0f, 12.0f, 0.25f, line - 2.0f, -12.0f},
    };
    for (const Case& c : cases) {
        e.posDistance = c.from;
        e.speed = c.speed;
        w.world.tick(c.dt);
        EXPECT_NEAR(e.posDistance, c.to, 1e-3f) << "from " << c.from;
        EXPECT_FLOAT_EQ(e.speed, c.speedAfter) << "from " << c.from;
    }
    // Standing still (no frame time), it keeps its heading.
    qv::Quat before = e.transform().rotation();
    w.world.setTimeScale(0.0f);
    w.tick();
    w.world.setTimeScale(1.0f);
    EXPECT_NEAR(glm::dot(before, e.transform().rotation()), 1.0f, 1e-5f);
}

TEST_F(Playing, AFigureLeapsThirtyOnceTheRunnerIsMoreThanFivePast) {
    PlayerCtrl& p = w.player();
    EnemyCtrl& e = figure(w, 0);
    for (size_t i = 1; i < w.stage().enemys.size(); ++i)
        figure(w, i).posDistance = 1000.0f; // out of the way, and never leaping
    e.speed = std::abs(e.speed);
    const float d = 40.0f;

    e.posDistance = d;
    p.posDistance = d + 5.0f;
    w.tick();
    EXPECT_NEAR(e.posDistance, d + e.speed * PlayerWorld::kDt, 1e-4f) << "leapt at 5.0 behind";

    int slot = e.moveActiveCableIndex;
    float speed = e.speed;
    e.posDistance = d;
    p.posDistance = d + 5.01f;
    w.tick();
    // The leap is not a step: the hit test sees only the walk after it.
    EXPECT_FLOAT_EQ(e.posDistanceBack, d + 30.0f);
    EXPECT_NEAR(e.posDistance, d + 30.0f + speed * PlayerWorld::kDt, 1e-4f);
    EXPECT_FLOAT_EQ(e.speed, speed);
    EXPECT_TRUE(e.moveActiveCableIndex == slot || e.moveActiveCableIndex == p.moveActiveCableIndex);
    EXPECT_TRUE(w.logged("trace: walking figure Enemy00 leaps to slot " +
                         std::to_string(e.moveActiveCableIndex) + " at distance 70.000"));
}

TEST(WalkingFigureLeap, NearTheEndALeapThatLandsBehindTheRunnerAgainIsNotTaken) {
    struct Case {
        float figure, runner, line;
        bool leaps;
    };
    const Case cases[] = {
        {40.0f, 45.0f, 176.8f, false},   // exactly 5 behind
        {40.0f, 45.01f, 176.8f, true},   // just over
        {40.0f, 30.0f, 176.8f, false},   // the runner behind it
        {160.0f, 176.7f, 176.8f, false}, // lands at 163.6, still over 5 behind: no to and fro
        {150.0f, 176.7f, 176.8f, true},  // 180 comes back to 173.6, less than 5 behind
    };
    for (const Case& c : cases)
        EXPECT_EQ(EnemyCtrl::leaps(c.figure, c.runner, c.line), c.leaps)
            << c.figure << " / " << c.runner << " on " << c.line;
}

TEST_F(Playing, APulseLeapsAHundredOnceThePlayerIsMoreThanFivePastAndRidesItsCable) {
    PlayerCtrl& p = w.player();
    EnemyVoltCtrl& v = pulse(w, 0);
    for (size_t i = 1; i < w.stage().enemyVolts.size(); ++i)
        pulse(w, i).posDistance = 1000.0f;
    for (size_t i = 0; i < w.stage().enemys.size(); ++i)
        figure(w, i).posDistance = 1000.0f;
    const float d = v.posDistance;
    // In play its look is on.
    for (qv::Transform* child : v.transform().children())
        EXPECT_TRUE(child->gameObject().activeSelf()) << child->gameObject().name();

    // The runner behind it or exactly 5 past: it stays, and in play it rides
    // its cable as the cable hangs now.
    p.posDistance = d + 5.0f;
    w.tick(3);
    EXPECT_FLOAT_EQ(v.posDistance, d);
    CableCtrl* cable = cableAt(v.currentPowerTower.get(), v.moveActiveCableIndex);
    cable->cablesFix(false);
    w.tick(30);
    EXPECT_NEAR(glm::distance(v.transform().position(), cable->calcCablePos(v.posPercent)), 0.0f,
                1e-4f);
    cable->cablesFix(true);

    p.posDistance = d + 5.01f;
    w.tick();
    EXPECT_FLOAT_EQ(v.posDistance, d + 100.0f);
    auto at = w.stage().calcCableDistance2Percent(v.moveActiveCableIndex, v.posDistance, nullptr);
    EXPECT_EQ(v.currentPowerTower.get(), at.tower);
    EXPECT_FLOAT_EQ(v.posPercent, at.percent);

    // Out of play the object stays where it was, even after a leap. (The
    // runner is switched off, or its settle wait would start play again.)
    qv::Vec3 held = v.transform().position();
    p.setEnabled(false);
    w.main().inGameFlg = false;
    p.posDistance = v.posDistance + 5.01f;
    w.tick();
    EXPECT_FLOAT_EQ(v.posDistance, d + 200.0f);
    EXPECT_EQ(v.transform().position(), held);

    // Beyond the end of the row it stays beyond it while the runner is behind.
    float line = lineOf(w, v.moveActiveCableIndex);
    ASSERT_GT(v.posDistance, line);
    p.posDistance = line;
    w.tick(10);
    EXPECT_FLOAT_EQ(v.posDistance, d + 200.0f);
}

TEST(PulseBeforePlay, ParkedAndDarkUntilPlayStarts) {
    PlayerWorld w(1);
    ASSERT_TRUE(w.runUntil([&] { return static_cast<bool>(pulse(w, 0).currentPowerTower); }, 3.0f));
    w.tick(5);
    ASSERT_FALSE(w.main().inGameFlg) << "the cables settled too soon for this test";
    for (const auto& v : w.stage().enemyVolts) {
        EXPECT_TRUE(v->getComponent<EnemyVoltCtrl>()->currentPowerTower) << "not resolved";
        for (qv::Transform* child : v->transform().children())
            EXPECT_FALSE(child->gameObject().activeSelf()) << v->name();
    }
    ASSERT_TRUE(w.runUntilPlaying());
    w.tick();
    for (const auto& v : w.stage().enemyVolts)
        for (qv::Transform* child : v->transform().children())
            EXPECT_TRUE(child->gameObject().activeSelf()) << v->name();
}
