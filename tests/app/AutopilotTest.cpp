// The autopilot: its search never ends slower than running without input on
// any stage, finds the dodge on stage 1 within a few runs, and the game
// binary prints its figures and writes its best run as a replay that plays
// back.
#include "app/Autopilot.h"
#include "support/TestProcess.h"

#include <filesystem>
#include <gtest/gtest.h>

namespace fs = std::filesystem;
using test_support::TempDir;

namespace {

// The game binary with both its outputs read (what it prints is the point).
test_support::ProcessResult said(const std::string& args) {
    return test_support::runCapturingErrors("{ " + std::string(QV_GAME_BINARY) + " " + args +
                                            " 1>&2; }");
}

} // namespace

TEST(Autopilot, ItsBestRunIsNeverSlowerThanNoInputOnAnyStage) {
    const std::string stages = std::string(QV_TEST_SOURCE_DIR) + "/data/stages";
    for (int stage = 1; stage <= 3; ++stage) {
        SCOPED_TRACE(testing::Message() << "stage " << stage);
        // Stage 1's one pulse is dodged by the first flicks tried; elsewhere
        // a single try keeps the debug and sanitizer suites short.
        const int budget = stage == 1 ? 7 : 2;
        AutopilotResult r = Autopilot(stages, stage, std::nullopt).search(budget);
        ASSERT_TRUE(r.noInput.cleared);
        ASSERT_TRUE(r.best.cleared);
        EXPECT_LE(r.runs, budget);
        EXPECT_LE(r.best.clearTime, r.noInput.clearTime);
        if (stage == 1) {
            EXPECT_FALSE(r.noInput.hits.empty());
            EXPECT_LT(r.best.clearTime, r.noInput.clearTime - 1.0f);
            EXPECT_FALSE(r.plan.empty());
        }
    }
}

TEST(Autopilot, TheBinaryPrintsItsTimesAndItsReplayPlaysBack) {
    TempDir dir;
    auto run = said("--headless --autopilot --stage 1 --autopilot-runs 2 "
                    "--data-dir " +
                    dir.path().string());
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_NE(run.errors.find("autopilot: stage 1 without input 50.68 s"), std::string::npos)
        << run.errors;
    EXPECT_NE(run.errors.find("autopilot: stage 1 best "), std::string::npos) << run.errors;
    fs::path replay = dir.path() / "replays" / "autopilot-stage-1.qvreplay";
    ASSERT_TRUE(fs::exists(replay)) << run.errors;
    EXPECT_FALSE(fs::exists(dir.path() / "records.txt")) << "the autopilot keeps no records";

    auto back = said("--headless --replay " + replay.string());
    EXPECT_EQ(back.exitCode, 0) << back.errors;
    EXPECT_NE(back.errors.find("replay: reproduced"), std::string::npos) << back.errors;

    auto windowed = test_support::runGameBinary("--autopilot");
    EXPECT_EQ(windowed.exitCode, 2);
    EXPECT_NE(windowed.errors.find("--autopilot plays headless"), std::string::npos)
        << windowed.errors;
}
