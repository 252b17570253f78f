// The runner meets walking figures and pulses: which crossings are hits,
// the fall with a fresh model on the same cable three seconds later, and
// the shock with its flash, sparks, half pace and the slower run after it.
#include "PlayerWorld.h"

#include "engine/audio/AudioSource.h"
#include "engine/physics/Rigidbody.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiImage.h"
#include "game/characters/EnemyCtrl.h"
#include "game/characters/EnemyVoltCtrl.h"
#include "game/player/PlayerPrefabCtrl.h"
#include "game/stage/PowerTowerCtrl.h"
#include "game/ui/AudioCtrl.h"

#include <gtest/gtest.h>

namespace {

EnemyCtrl& figure(PlayerWorld& w, size_t i) {
    return *w.stage().enemys[i]->getComponent<EnemyCtrl>();
}
EnemyVoltCtrl& pulse(PlayerWorld& w, size_t i) {
    return *w.stage().enemyVolts[i]->getComponent<EnemyVoltCtrl>();
}

// Every figure and pulse far ahead on a slot of its own.
void clearTheWay(PlayerWorld& w) {
    for (size_t i = 0; i < w.stage().enemys.size(); ++i) {
        figure(w, i).posDistance = figure(w, i).posDistanceBack = 1000.0f;
        figure(w, i).speed = 0.0f;
    }
    for (size_t i = 0; i < w.stage().enemyVolts.size(); ++i)
        pulse(w, i).posDistance = 1000.0f;
}

bool shockEffectsOn(PlayerCtrl& p) {
    auto* prefab = p.playerModel->getComponent<PlayerPrefabCtrl>();
    return prefab->effectPrefab[0]->activeSelf() && prefab->effectPrefab[1]->activeSelf();
}

const qv::AudioClip* soundNow(AudioCtrl::SEType type) {
    AudioCtrl* audio = AudioCtrl::instance.get();
    if (!audio || !audio->audioSource) return nullptr;
    return audio->audioSource->clip() == audio->audioClips[type] ? audio->audioSource->clip().get()
                                                                 : nullptr;
}

struct Running : ::testing::Test {
    PlayerWorld w{1};
    void SetUp() override {
        ASSERT_TRUE(w.runUntilPlaying());
        clearTheWay(w);
        w.tick(30);
    }
};

} // namespace

TEST_F(Running, OnlyACrossingOnTheRunnersSlotIsAHit) {
    PlayerCtrl& p = w.player();
    struct Case {
        const char* what;
        int slot;          // the hazard's slot (the runner is on 2)
        float before, now; // the hazard's previous and present distance
        bool isPulse;
        bool hit;
    };
    // The runner steps from 10.0 to 10.2 on slot 2.
    const Case cases[] = {
        {"figure inside the step", 2, 10.1f, 10.1f, false, true},
        {"figure on another slot", 3, 10.1f, 10.1f, false, false},
        {"figure walking back into the step", 2, 10.25f, 10.15f, false, true},
        {"figure passed through its previous place", 2, 10.1f, 10.3f, false, true},
        {"figure exactly at the step's end", 2, 10.2f, 10.2f, false, false},
        {"figure exactly at the step's start", 2, 10.0f, 10.0f, false, false},
        {"pulse inside the step", 2, 10.1f, 10.1f, true, true},
        {"pulse whose previous place only was inside", 2, 10.1f, 10.3f, true, false},
        {"pulse on another slot", 0, 10.1f, 10.1f, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        clearTheWay(w);
        p.dropFlg = p.voltFlg = p.noDamageFlg = p.jumpFlg = false;
        p.moveActiveCableIndex = 2;
        p.posDistanceBack = 10.0f;
        p.posDistance = 10.2f;
        if (c.isPulse) {
            pulse(w, 0).moveActiveCableIndex = c.slot;
            pulse(w, 0).posDistance = c.now;
        } else {
            figure(w, 0).moveActiveCableIndex = c.slot;
            figure(w, 0).posDistanceBack = c.before;
            figure(w, 0).posDistance = c.now;
        }
        int figures =
            w.countOf("trace: hit by walking figure Enemy00 on slot 2 at distance 10.200");
        int pulses = w.countOf("trace: shocked by pulse EnemyVolt00 on slot 2 at distance 10.200");
        p.hitTests(w.stage());
        EXPECT_EQ(p.dropFlg, c.hit && !c.isPulse);
        EXPECT_EQ(p.voltFlg, c.hit && c.isPulse);
        EXPECT_EQ(p.noDamageFlg, c.hit);
        EXPECT_EQ(w.countOf("trace: hit by walking figure Enemy00 on slot 2 at distance 10.200") -
                      figures,
                  c.hit && !c.isPulse ? 1 : 0);
        EXPECT_EQ(w.countOf("trace: shocked by pulse EnemyVolt00 on slot 2 at distance 10.200") -
                      pulses,
                  c.hit && c.isPulse ? 1 : 0);
    }
}

TEST_F(Running, AFallEndsTheTestsAndTwoPulsesInOneStepShockTwice) {
    PlayerCtrl& p = w.player();
    auto arm = [&] {
        clearTheWay(w);
        p.dropFlg = p.voltFlg = p.noDamageFlg = p.jumpFlg = false;
        p.moveActiveCableIndex = 2;
        p.posDistanceBack = 10.0f;
        p.posDistance = 10.2f;
    };
    // A figure and a pulse in the same step: only the fall.
    arm();
    figure(w, 0).moveActiveCableIndex = 2;
    figure(w, 0).posDistance = figure(w, 0).posDistanceBack = 10.1f;
    figure(w, 1).moveActiveCableIndex = 2;
    figure(w, 1).posDistance = figure(w, 1).posDistanceBack = 10.15f;
    pulse(w, 0).moveActiveCableIndex = 2;
    pulse(w, 0).posDistance = 10.05f;
    p.hitTests(w.stage());
    EXPECT_TRUE(p.dropFlg);
    EXPECT_FALSE(p.voltFlg);
    EXPECT_EQ(w.linesStarting("info: 敵と接触 ").size(), 1u);
    EXPECT_TRUE(w.linesStarting("info: 電気と接触 ").empty());

    // Two pulses in one step: two shocks, and two slowdowns 3.1 s later.
    // (A runner that counts as jumping stands still meanwhile; the model is the fresh one.)
    w.tick(240);
    arm();
    pulse(w, 0).moveActiveCableIndex = 2;
    pulse(w, 0).posDistance = 10.05f;
    pulse(w, 1).moveActiveCableIndex = 2;
    pulse(w, 1).posDistance = 10.15f;
    p.hitTests(w.stage());
    EXPECT_TRUE(p.voltFlg);
    EXPECT_EQ(w.linesStarting("info: 電気と接触 ").size(), 2u);
    p.jumpFlg = true;
    p.speed = 10.0f;
    w.tick(192);
    EXPECT_FALSE(p.voltFlg);
    EXPECT_NEAR(p.speed, 10.0f * 0.8f * 0.8f, 1e-4f);
}

TEST_F(Running, KnockedOffTheRunnerFallsAndAFreshModelRunsOnFromTheSameSpot) {
    PlayerCtrl& p = w.player();
    ASSERT_GT(p.speed, 0.0f);
    // A figure standing just ahead on the runner's slot: the next step crosses it.
    EnemyCtrl& e = figure(w, 0);
    e.moveActiveCableIndex = p.moveActiveCableIndex;
    e.posDistance = e.posDistanceBack = p.posDistance + 0.001f;
    const int slot = p.moveActiveCableIndex;
    qv::GameObject* oldModel = p.playerModel.get();
    w.tick();
    ASSERT_TRUE(p.dropFlg);
    ASSERT_TRUE(p.noDamageFlg);
    const float d = p.posDistance;
    EXPECT_TRUE(p.human_root_m->getComponent<qv::Rigidbody>() != nullptr);
    EXPECT_FALSE(p.human_root_m->getComponent<qv::Rigidbody>()->isKinematic()) << "not limp";
    EXPECT_EQ(soundNow(AudioCtrl::HitHuman), nullptr) << "the sound comes a frame later";
    w.tick();
    EXPECT_NE(soundNow(AudioCtrl::HitHuman), nullptr);

    // Falling: the run stands still, the stage clock does not.
    float clock = w.main().currentTime;
    w.tick(170); // 2.85 s after the hit
    EXPECT_EQ(p.playerModel.get(), oldModel);
    EXPECT_FLOAT_EQ(p.posDistance, d);
    EXPECT_GT(w.main().currentTime, clock + 2.8f);
    w.tick(9); // 3 s: the old model is gone, the new one comes a frame later
    EXPECT_FALSE(p.playerModel);
    w.tick();
    ASSERT_TRUE(p.playerModel);
    EXPECT_NE(p.playerModel.get(), oldModel);
    EXPECT_FALSE(p.dropFlg);
    EXPECT_FALSE(p.jumpFlg);
    EXPECT_TRUE(w.main().inGameFlg);
    EXPECT_FLOAT_EQ(p.speed, 4.0f);
    EXPECT_EQ(p.moveActiveCableIndex, slot);
    EXPECT_FLOAT_EQ(p.posDistance, d);
    EXPECT_EQ(w.linesStarting("trace: back on the cable: slot " + std::to_string(slot)).size(), 1u);

    // It runs on from there, still immune until 6 s after the hit.
    w.tick(5);
    EXPECT_GT(p.posDistance, d);
    EXPECT_TRUE(p.noDamageFlg);
    w.tick(120); // 5.2 s
    EXPECT_TRUE(p.noDamageFlg);
    w.tick(60); // 6.2 s
    EXPECT_FALSE(p.noDamageFlg);
}

TEST_F(Running, AShockFlashesShakesAndSparksThenHalfPaceThenFourFifthsOfTheSpeed) {
    PlayerCtrl& p = w.player();
    // A steady speed, so the slowdown is plain to see.
    p.baseSpeed = 0.0f;
    p.speed = 10.0f;
    EnemyVoltCtrl& v = pulse(w, 0);
    v.moveActiveCableIndex = p.moveActiveCableIndex;
    v.posDistance = p.posDistance + 0.01f;
    size_t tweens = w.world.system<qv::TweenSystem>().activeCount();
    w.tick();
    ASSERT_TRUE(p.voltFlg);
    EXPECT_EQ(w.world.system<qv::TweenSystem>().activeCount(), tweens + 1) << "no camera shake";
    EXPECT_TRUE(p.noDamageFlg);
    EXPECT_TRUE(shockEffectsOn(p));
    EXPECT_EQ(soundNow(AudioCtrl::HitLightning), nullptr);
    EXPECT_EQ(w.linesStarting("info: MainCtrl.Instance ").size(), 1u);
    w.tick();
    EXPECT_NE(soundNow(AudioCtrl::HitLightning), nullptr);

    // Half the distance per step, and the flash blinks.
    bool flashed = false;
    for (int i = 0; i < 60; ++i) {
        w.tick();
        EXPECT_NEAR(p.posDistance - p.posDistanceBack, 10.0f * PlayerWorld::kDt * 0.5f, 1e-4f);
        flashed = flashed || w.main().flushImage->getComponent<qv::UiImage>()->color.a > 0.0f;
    }
    EXPECT_TRUE(flashed);
    EXPECT_TRUE(shockEffectsOn(p));

    w.tick(125); // 3.1 s after the shock
    EXPECT_FALSE(p.voltFlg);
    EXPECT_FALSE(shockEffectsOn(p));
    EXPECT_NEAR(p.speed, 8.0f, 1e-4f);
    EXPECT_EQ(p.playerModel->transform().localRotation(), qv::math::identity());
    w.tick();
    EXPECT_NEAR(p.posDistance - p.posDistanceBack, 8.0f * PlayerWorld::kDt, 1e-4f);
    EXPECT_TRUE(p.noDamageFlg);
    w.tick(180); // 6.15 s
    EXPECT_FALSE(p.noDamageFlg);
}

TEST_F(Running, AfterTheGoalAHitsProtectionNeverEnds) {
    PlayerCtrl& p = w.player();
    p.volt();
    w.main().stageClearFlg = true;
    w.tick(400);
    EXPECT_TRUE(p.noDamageFlg);
}

TEST_F(Running, AKnockedOffRunnerTumblesNoFasterThanTheBodiesAllow) {
    PlayerCtrl& p = w.player();
    p.drop();
    float fastest = 0.0f;
    for (int f = 0; f < 150; ++f) {
        w.tick();
        if (!p.human_root_m) break;
        for (auto* rb : p.playerModel->getComponentsInChildren<qv::Rigidbody>())
            fastest = std::max(fastest, glm::length(rb->angularVelocity()));
    }
    EXPECT_GT(fastest, 1.0f) << "it does tumble";
    EXPECT_LE(fastest, qv::Rigidbody::kDefaultMaxAngularVelocity + 1e-3f);
}

// At the goal the shock's sparks go (they would fill the clear view), but the
// shock itself runs its 3.1 s: the run past the goal stays at half pace.
TEST_F(Running, AShockedRunnerReachingTheGoalStaysShockedUntilItsTimeIsUp) {
    PlayerCtrl& p = w.player();
    StageCtrl& stage = w.stage();
    p.baseSpeed = 0.0f;
    p.speed = 10.0f;
    auto* goal =
        stage.powerTowers[static_cast<size_t>(stage.goalIndex)]->getComponent<PowerTowerCtrl>();
    p.volt();
    w.tick();
    p.posDistance = goal->distance[static_cast<size_t>(p.moveActiveCableIndex)] - 0.3f;
    ASSERT_TRUE(w.runUntil([&] { return w.main().stageClearFlg; }, 1.0f));
    EXPECT_TRUE(p.voltFlg);
    EXPECT_FALSE(shockEffectsOn(p));
    w.tick();
    EXPECT_NEAR(p.posDistance - p.posDistanceBack, 10.0f * PlayerWorld::kDt * 0.5f, 1e-4f);

    ASSERT_TRUE(w.runUntil([&] { return !p.voltFlg; }, 3.2f));
    EXPECT_NEAR(p.speed, 8.0f, 1e-4f);
    w.tick();
    EXPECT_NEAR(p.posDistance - p.posDistanceBack, 8.0f * PlayerWorld::kDt, 1e-4f);
}
