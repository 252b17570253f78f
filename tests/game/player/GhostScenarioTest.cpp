// Racing the best run in the real game, headless: stage 1 cleared three
// times in one sitting through the clear view's retry button. The first
// clear keeps its run as the ghost; a faster second run races it, shows its
// splits and replaces it; a slower third run races the second and leaves it.
#include "GameRun.h"

#include "engine/store/KeyValueStore.h"
#include "game/race/GhostFile.h"
#include "support/TestProcess.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <string>

using player_test::GameRun;
using player_test::runGame;
namespace fs = std::filesystem;

namespace {

// Three long flicks up right after the start: the runner spends them in the
// air at jumping pace and takes the top slot, where more pulses wait.
const char* const kSlowRun = R"(0.1 drag 0.5 0.7 0.5 0.4 0.1
1.6 drag 0.5 0.7 0.5 0.4 0.1
1.6 drag 0.5 0.7 0.5 0.4 0.1
)";

float secondsAtEnd(const std::string& text) {
    return std::stof(text.substr(text.rfind(' ') + 1));
}

// "ghost runs the best run of 60.35 s" -> 60.35
float bestOf(const std::string& text) {
    std::string number = text.substr(0, text.rfind(" s"));
    return std::stof(number.substr(number.rfind(' ') + 1));
}

// The lines of one run: from its play start to the next one (or the end).
struct Lines {
    int from = -1, to = -1;
};

} // namespace

TEST(GhostScenario, AFasterRunReplacesTheGhostAndASlowerOneLeavesIt) {
    test_support::TempDir data("qv-ghost-scenario");
    std::string script = "0 wait-log play starts\n" + std::string(kSlowRun) +
                         "0 wait-log 最後に到達\n1.5 button Retry Button\n"
                         "0 wait-log play starts\n"
                         "0 wait-log 最後に到達\n1.5 button Retry Button\n"
                         "0 wait-log play starts\n" +
                         kSlowRun + "0 wait-log 最後に到達\n1 quit\n";
    GameRun run = runGame("--stage 1 --max-seconds 400 --data-dir " + data.path().string(), script);
    ASSERT_EQ(run.exitCode, 0) << run.errors;

    Lines runs[3];
    int at = 0;
    for (Lines& r : runs) {
        r.from = run.find("play starts", at);
        ASSERT_GE(r.from, 0) << "fewer than three runs";
        at = r.from + 1;
    }
    for (int i = 0; i < 3; ++i)
        runs[i].to = i < 2 ? runs[i + 1].from : static_cast<int>(run.lines.size());
    float clear[3];
    for (int i = 0; i < 3; ++i) {
        int goal = run.find("最後に到達", runs[i].from);
        ASSERT_GE(goal, 0);
        ASSERT_LT(goal, runs[i].to);
        clear[i] = secondsAtEnd(run.lines[static_cast<size_t>(goal)].text);
    }
    ASSERT_GT(clear[0], clear[1]) << "the second run should be the faster";
    ASSERT_GT(clear[2], clear[1]) << "the third run should be the slower";

    // First clear: no ghost to race, no splits, and its run becomes the ghost.
    EXPECT_EQ(run.count("ghost runs", 0, runs[0].to), 0);
    EXPECT_EQ(run.count("split at tower", 0, runs[0].to), 0);
    EXPECT_EQ(run.count("clear difference (first clear)", runs[0].from, runs[0].to), 1);
    EXPECT_EQ(run.count("ghost of stage 1 saved", runs[0].from, runs[0].to), 1);

    // Second: the first run's ghost races it, a split at every tower passed,
    // ahead at the end; the faster run is kept.
    int second = run.find("ghost runs the best run of", runs[1].from);
    ASSERT_GE(second, 0);
    ASSERT_LT(second, runs[1].to);
    EXPECT_NEAR(bestOf(run.lines[static_cast<size_t>(second)].text), clear[0], 0.01f);
    EXPECT_GE(run.count("split at tower", runs[1].from, runs[1].to), 5);
    int lastSplit = -1;
    for (int i = run.find("split at tower", runs[1].from); i >= 0 && i < runs[1].to;
         i = run.find("split at tower", i + 1))
        lastSplit = i;
    ASSERT_GE(lastSplit, 0);
    const std::string& ahead = run.lines[static_cast<size_t>(lastSplit)].text;
    EXPECT_NE(ahead.find(": -"), std::string::npos) << ahead;
    int difference = run.find("clear difference -", runs[1].from);
    ASSERT_GE(difference, 0);
    EXPECT_LT(difference, runs[1].to);
    // The split at the goal tower is the difference the clear view shows.
    const std::string& shown = run.lines[static_cast<size_t>(difference)].text;
    EXPECT_EQ(ahead.substr(ahead.rfind(' ') + 1), shown.substr(shown.rfind(' ') + 1));
    EXPECT_EQ(run.count("ghost of stage 1 saved", runs[1].from, runs[1].to), 1);

    // Third: the second run's ghost races it and gets home first; behind at
    // the end; nothing is saved.
    int third = run.find("ghost runs the best run of", runs[2].from);
    ASSERT_GE(third, 0);
    EXPECT_NEAR(bestOf(run.lines[static_cast<size_t>(third)].text), clear[1], 0.01f);
    EXPECT_GE(run.count("split at tower", runs[2].from, runs[2].to), 5);
    int home = run.find("ghost at its goal", runs[2].from);
    ASSERT_GE(home, 0);
    EXPECT_LT(home, run.find("最後に到達", runs[2].from)) << "the ghost should arrive first";
    EXPECT_GE(run.find("clear difference +", runs[2].from), 0);
    EXPECT_EQ(run.count("ghost of stage 1 saved", runs[2].from, runs[2].to), 0);

    // What is on disk is the second run, whole.
    std::string bytes = test_support::readWholeFile(data.path() / GhostFile::relativePath(0));
    GhostRun kept;
    std::string error;
    ASSERT_TRUE(GhostFile::decode(bytes, 0, kept, error)) << error;
    EXPECT_FLOAT_EQ(kept.clearTime, clear[1]);
    EXPECT_FLOAT_EQ(kept.samples.back().time, clear[1]);
    EXPECT_NEAR(static_cast<float>(kept.samples.size()), clear[1] * 20.0f, 3.0f);
    // The record beside it holds the same best.
    EXPECT_NE(test_support::readWholeFile(data.path() / "records.txt").find("time_0 "),
              std::string::npos);
}

TEST(GhostScenario, SwitchedOffOnStageSelectTheStageRunsWithoutGhostOrSplits) {
    test_support::TempDir data("qv-ghost-off");
    // A cleared stage 1 with a ghost beside its record.
    GhostRun best;
    best.clearTime = 40.0f;
    for (int i = 0; i <= 800; ++i) {
        GhostSample s;
        s.time = static_cast<float>(i) * 0.05f;
        s.distance = 4.0f * s.time;
        s.slot = 1;
        best.samples.push_back(s);
    }
    fs::create_directories(data.path() / "ghosts");
    std::ofstream(data.path() / GhostFile::relativePath(0), std::ios::binary)
        << GhostFile::encode(best);
    std::ofstream(data.path() / qv::KeyValueStore::kFileName)
        << qv::KeyValueStore::serialize({{"time_0", 40.0f}});

    const std::string script = R"(0 wait-log view entered Title
0.5 button Stage Select Button
0 wait-log view entered StageSelect
0.5 button Ghost Toggle
0.5 button Stage Button 1
0 wait-log play starts
12 quit
)";
    GameRun run = runGame("--max-seconds 60 --data-dir " + data.path().string(), script);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_GE(run.find("ghost off"), 0);
    EXPECT_GE(run.find("play starts"), 0);
    EXPECT_EQ(run.count("ghost of stage 1 loaded"), 0);
    EXPECT_EQ(run.count("ghost runs"), 0);
    EXPECT_EQ(run.count("split at tower"), 0);
    // Remembered beside the records, which are untouched.
    std::string records = test_support::readWholeFile(data.path() / qv::KeyValueStore::kFileName);
    std::map<std::string, float> entries;
    std::string error;
    ASSERT_TRUE(qv::KeyValueStore::parse(records, entries, error)) << error;
    EXPECT_EQ(entries["ghost"], 0.0f);
    EXPECT_EQ(entries["time_0"], 40.0f);
}
