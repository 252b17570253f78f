// The real game, headless: every stage's cables settle within two seconds of
// being laid, and play starts then.
#include "engine/core/TraceLines.h"
#include "game/flow/TraceLines.h"
#include "game/player/GameRun.h"

#include <gtest/gtest.h>
#include <string>

using player_test::GameRun;

TEST(StageRun, TitleAndEveryPlayStageSettleWithinTwoSeconds) {
    for (const char* args : {"--max-seconds 2.6", "--stage 1 --max-seconds 2.6",
                             "--stage 2 --max-seconds 2.6", "--stage 3 --max-seconds 2.6"}) {
        GameRun run = player_test::runGame(args);
        ASSERT_EQ(run.exitCode, 0) << args << run.errors;
        const std::string laidLine = std::string(qv::kLineMessage) + " LoadTransitionFinish";
        int laid = run.find(laidLine);
        int settled = run.find(std::string(kLinePlayStarts) + ": cables settled");
        ASSERT_GE(laid, 0) << args;
        // This also fails when play never starts: a search without a match gives -1, and laid is
        // at least 0 by now.
        ASSERT_GT(settled, laid) << args;
        // Timed from the laying, not from the start of the program, so loading does not count. Of
        // the 2.6 second run this leaves about 0.6 seconds for what comes before.
        double seconds = run.lines[static_cast<size_t>(settled)].seconds -
                         run.lines[static_cast<size_t>(laid)].seconds;
        EXPECT_LE(seconds, 2.0) << args;
        // A second laying would make the measured start ambiguous.
        EXPECT_EQ(run.count(laidLine), 1) << args;
        EXPECT_EQ(run.find("", 0, "error"), -1) << args;
    }
}
