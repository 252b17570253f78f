// The real game binary, headless: on the first play stage the runner jumps
// onto the left top cable and meets a walking figure coming back from the
// far end of the row; on the second it runs into a pulse on its own cable.
#include "GameRun.h"

#include <gtest/gtest.h>
#include <string>

using player_test::GameRun;
using player_test::runGame;

TEST(HazardScenario, AFigureOnTheCableJumpedToKnocksTheRunnerOffAndItIsBackThreeSecondsLater) {
    // Forty seconds into play, a key flick up-left takes the runner from slot 1 to 3.
    GameRun run = runGame("--stage 1 --max-seconds 60", "0 wait-log play starts\n"
                                                        "38 key kp7\n"
                                                        "0 wait-log back on the cable\n"
                                                        "1 quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    int placed = -1;
    for (int i = run.find("posDistance "); i >= 0; i = run.find("posDistance ", i + 1))
        placed = i;
    ASSERT_GE(placed, 0);

    int landed = run.find("landed on slot 3", placed);
    ASSERT_GE(landed, 0) << "the flick did not take the runner onto slot 3";
    int hit = run.find("hit by walking figure", landed, "trace");
    ASSERT_GE(hit, 0) << "no walking figure met on slot 3";
    const auto& h = run.lines[static_cast<size_t>(hit)];
    EXPECT_EQ(h.text.find("hit by walking figure Enemy0"), 0u) << h.text;
    // The contact line comes with the hit, in the same frame.
    int contact = run.find("敵と接触 ", landed);
    ASSERT_GE(contact, 0);
    EXPECT_EQ(run.lines[static_cast<size_t>(contact)].frame, h.frame);

    // Back on the same slot at the same distance, 3 s and a frame later.
    int back = run.find("back on the cable", hit, "trace");
    ASSERT_GE(back, 0);
    const auto& b = run.lines[static_cast<size_t>(back)];
    EXPECT_EQ(b.frame, h.frame + 181);
    std::string at = h.text.substr(h.text.find("slot "));
    EXPECT_NE(b.text.find(at), std::string::npos) << h.text << " / " << b.text;

    // No pulse shocks it on slot 3 while it is knocked off and protected.
    for (int i = hit + 1; i <= back; ++i)
        EXPECT_NE(run.lines[static_cast<size_t>(i)].text.rfind("shocked by pulse", 0), 0u);
}

TEST(HazardScenario, APulseOnTheRunnersSlotShocksItOnceThenLeapsAhead) {
    GameRun run = runGame("--stage 2 --max-seconds 32");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    int shock = run.find("shocked by pulse", 0, "trace");
    ASSERT_GE(shock, 0) << "no pulse met on stage 2";
    const auto& s = run.lines[static_cast<size_t>(shock)];
    EXPECT_EQ(s.text.find("shocked by pulse EnemyVolt01 on slot 1"), 0u) << s.text;
    EXPECT_GE(run.find("電気と接触 ", shock - 2), 0);
    EXPECT_GE(run.find("MainCtrl.Instance ", shock - 2), 0);
    // Protected for 6.1 s: no second shock within it.
    int next = run.find("shocked by pulse", shock + 1, "trace");
    if (next >= 0) {
        EXPECT_GT(run.lines[static_cast<size_t>(next)].seconds - s.seconds, 6.1);
    }
    // Over 3.1 s later (186 frames).
    int over = run.find("shock over: run speed ", shock, "trace");
    ASSERT_GE(over, 0);
    EXPECT_EQ(run.lines[static_cast<size_t>(over)].frame, s.frame + 186);
    // The pulse passed is left behind and leaps ahead later.
    EXPECT_GE(run.find("pulse EnemyVolt01 leaps to slot", shock), 0);
}
