#pragma once
// The real game scene in a headless world, for the game's tests that look at
// a stage as it plays: the shipped stage files, a data folder of its own
// (removed at the end), a 540x960 screen, and the stage started by its stage
// button (0: none, the title stays up). Header-only: the support folder's
// .cpp files go into every test binary, and only the game's link the game.
#include "engine/core/World.h"
#include "engine/store/DataFolder.h"
#include "game/content/GameContent.h"
#include "game/services/devtools/DevelopmentStage.h"
#include "support/TestProcess.h"

#include <gtest/gtest.h>
#include <string>

namespace test_support {

class HeadlessGame {
public:
    static constexpr float kDt = 1.0f / 60.0f;

    explicit HeadlessGame(int stage) {
        world.system<qv::DataFolder>().setRoot((dataDir_.path() / "data").string());
        world.input().setScreenSize(540, 960);
        GameContentOptions options;
        options.stagesDir = std::string(QV_TEST_SOURCE_DIR) + "/data/stages";
        std::string error;
        EXPECT_TRUE(registerGameContent(world, options, error)) << error;
        world.loadSceneNow(kGameSceneName);
        // The title takes a few frames to take a stage button's press.
        for (int i = 0; i < 30 && stage > 0 && !developmentStartStage(world, stage); ++i)
            world.tick(kDt);
        world.tick(kDt);
    }
    HeadlessGame(const HeadlessGame&) = delete;
    HeadlessGame& operator=(const HeadlessGame&) = delete;

private:
    TempDir dataDir_{"qv-game"}; // goes after the world that writes into it

public:
    qv::World world;
};

} // namespace test_support
