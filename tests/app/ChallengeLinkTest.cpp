// A challenge link opened with no race server to ask: the title says so for a
// few seconds, the log warns, and the game stays on the title as always.
#include "support/TestProcess.h"

#include <gtest/gtest.h>

using test_support::readWholeFile;
using test_support::TempDir;

TEST(ChallengeLink, WithoutARaceServerTheTitleSaysSoAndNothingStarts) {
    TempDir t;
    std::string log = (t.path() / "log.txt").string();
    auto r = test_support::runGameBinary(
        "--headless --trace --max-seconds 30 --challenge k7q2mx --log " + log + " --data-dir " +
        t.path().string());
    ASSERT_EQ(r.exitCode, 0) << r.errors;
    std::string text = readWholeFile(log);
    EXPECT_NE(text.find("warning: challenge K7Q2MX: no race server (--server URL)"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("info: online notice: Challenge links need the race server"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("view entered Title"), std::string::npos) << text;
    EXPECT_EQ(text.find("message SelectStage"), std::string::npos) << text;
}
