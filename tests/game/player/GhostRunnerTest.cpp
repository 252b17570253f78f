// The ghost figure in the real game, in-process: where its samples put it at
// the play clock, only drawn (no bodies, no colliders), standing still while
// the game is paused, waiting at its own goal, and gone with the stage.
#include "PlayerWorld.h"

#include "engine/physics/Collider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/MeshRenderer.h"
#include "engine/store/KeyValueStore.h"
#include "game/flow/Common.h"
#include "game/flow/Messages.h"
#include "game/race/GhostCtrl.h"
#include "game/race/GhostFile.h"
#include "support/TestProcess.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>

namespace {

// A best run of stage 1 that walks its hips in a straight line: x = t.
GhostRun straightRun(float seconds) {
    GhostRun run;
    run.clearTime = seconds;
    for (int i = 0; i <= static_cast<int>(seconds * 20.0f); ++i) {
        GhostSample s;
        s.time = static_cast<float>(i) * 0.05f;
        s.distance = s.time;
        s.hipsPosition = qv::Vec3(s.time, 30.0f, 5.0f);
        s.slot = 1;
        run.samples.push_back(s);
    }
    return run;
}

qv::Vec3 hipsOf(qv::GameObject& figure) {
    return Common::FindDeep(figure, "Root_M")->transform().position();
}

} // namespace

TEST(GhostRunner, FollowsItsSamplesOnThePlayClockAndTouchesNothing) {
    test_support::TempDir data("qv-ghost-runner");
    std::filesystem::create_directories(data.path() / "ghosts");
    std::ofstream(data.path() / GhostFile::relativePath(0), std::ios::binary)
        << GhostFile::encode(straightRun(3.0f));
    // The ghost is raced as the run of the stage's record.
    std::ofstream(data.path() / qv::KeyValueStore::kFileName)
        << qv::KeyValueStore::serialize({{"time_0", 3.0f}});

    PlayerWorld w(1, {}, data.path().string());
    GhostCtrl* ghost = w.stage().gameObject().getComponent<GhostCtrl>();
    ASSERT_NE(ghost, nullptr);
    ASSERT_NE(ghost->ghost(), nullptr) << "the ghost file was not taken";
    qv::GameObject* figure = ghost->ghostFigure();
    ASSERT_NE(figure, nullptr);
    EXPECT_FALSE(figure->activeInHierarchy()) << "shown before play";

    ASSERT_TRUE(w.runUntilPlaying());
    w.tick(30);
    ASSERT_TRUE(figure->activeInHierarchy());
    qv::Vec3 hips = hipsOf(*figure);
    EXPECT_NEAR(hips.x, w.main().currentTime, 1e-3f);
    EXPECT_NEAR(hips.y, 30.0f, 1e-3f);
    EXPECT_NEAR(hips.z, 5.0f, 1e-3f);
    // Drawn only: every part has a mesh and none has a body or a collider.
    EXPECT_FALSE(figure->getComponentsInChildren<qv::MeshRenderer>(true).empty());
    EXPECT_TRUE(figure->getComponentsInChildren<qv::Rigidbody>(true).empty());
    EXPECT_TRUE(figure->getComponentsInChildren<qv::Collider>(true).empty());
    for (auto* r : figure->getComponentsInChildren<qv::MeshRenderer>(true))
        EXPECT_TRUE(r->material.isBlended() && r->material.viewFade.enabled);

    // Paused, it stands where it is.
    w.world.bus().send<Pause>();
    w.tick(30);
    EXPECT_EQ(hipsOf(*figure), hips);
    w.world.bus().send<Unpause>();
    w.tick(30);
    EXPECT_GT(hipsOf(*figure).x, hips.x);

    // Past its own goal it waits there.
    w.tick(180);
    EXPECT_NEAR(hipsOf(*figure).x, 3.0f, 1e-3f);

    // Gone with the stage.
    qv::Ref<qv::GameObject> kept(figure);
    w.world.bus().send<TitleStart>();
    w.tick(2);
    EXPECT_FALSE(kept);
}
