// A focus loss during play opens the Go Title? dialog and stops the clock; a
// replay of that run must do the same at the same frame, in process, on the
// same engine a window would run.
#include "engine/core/World.h"
#include "engine/store/DataFolder.h"
#include "game/content/GameContent.h"
#include "game/race/ReplayPlayer.h"
#include "game/race/RunRecorder.h"
#include "game/services/devtools/DevelopmentStage.h"
#include "support/TestProcess.h"

#include <fmt/format.h>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>

namespace {

std::unique_ptr<qv::World> gameWorld(const std::string& dataDir) {
    auto w = std::make_unique<qv::World>();
    w->system<qv::DataFolder>().setRoot(dataDir);
    w->input().setScreenSize(540, 960);
    GameContentOptions options;
    options.stagesDir = std::string(QV_TEST_SOURCE_DIR) + "/data/stages";
    std::string error;
    EXPECT_TRUE(registerGameContent(*w, options, error)) << error;
    w->loadSceneNow(kGameSceneName);
    return w;
}

} // namespace

TEST(ReplayFocus, AFocusLossDuringPlayIsPlayedBackWithItsFrame) {
    test_support::TempDir t;
    ReplayFile run;
    {
        auto w = gameWorld((t.path() / "data").string());
        for (int i = 0; i < 60 && !developmentStartStage(*w, 1); ++i)
            w->tick(1.0f / 60);
        for (int i = 0; i < 300; ++i)
            w->tick(1.0f / 60);
        RunRecorder* rec = w->findObjectOfType<RunRecorder>();
        ASSERT_TRUE(rec && rec->recording());
        w->setApplicationPaused(true);
        for (int i = 0; i < 20; ++i)
            w->tick(1.0f / 60);
        ASSERT_EQ(w->timeScale(), 0.0f) << "the dialog paused the game";
        w->setApplicationPaused(false);
        for (int i = 0; i < 20; ++i)
            w->tick(1.0f / 60);
        run = rec->run();
    }
    // The run goes on past the copy's last frame; every frame before it agrees.
    auto w = gameWorld((t.path() / "data").string());
    ReplayPlayer player(run, *w);
    std::ostringstream out;
    EXPECT_EQ(player.run(1.0f / 60, out), 1);
    EXPECT_NE(out.str().find(fmt::format("diverges at frame {0} of {0}: the run goes on after",
                                         run.frames.size())),
              std::string::npos)
        << out.str();
    EXPECT_EQ(w->timeScale(), 0.0f) << "the played-back dialog paused the game too";
}
