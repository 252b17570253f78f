// The runner in the real game, headless: play starts once the cables have
// settled, the clock runs, every flick from every slot lands where the
// direction table says, and the run ends at the goal and then at the end of
// the line.
#include "GameRun.h"

#include "game/content/stage/StageFile.h"

#include <cmath>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <map>
#include <set>
#include <string>

using player_test::GameRun;
using player_test::LogLine;
using player_test::runGame;

namespace {

// The first play stage as the game ships it.
StageData stageOne() {
    StageData s;
    std::string error;
    EXPECT_TRUE(
        readStageFile(std::string(QV_TEST_SOURCE_DIR) + "/data/stages/stage1.json", s, error))
        << error;
    return s;
}

// Index of the line where play starts on the last stage built (the title
// stage comes first at start-up).
int playStart(const GameRun& run) {
    int placed = -1;
    for (int i = run.find("posDistance "); i >= 0; i = run.find("posDistance ", i + 1))
        placed = i;
    return placed < 0 ? -1 : run.find("play starts", placed);
}

} // namespace

TEST(PlayerScenario, PlayStartsOnceTheCablesSettleAndTheClockRuns) {
    GameRun run = runGame("--stage 1 --max-seconds 14");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    int placed = -1;
    for (int i = run.find("posDistance "); i >= 0; i = run.find("posDistance ", i + 1))
        placed = i;
    ASSERT_GE(placed, 0) << "the runner was never placed";
    int start = run.find("play starts", placed);
    ASSERT_GE(start, 0) << "play never started";
    EXPECT_EQ(run.count("play starts", placed), 1) << "play starts more than once";

    // Held until the cables have settled: the summed part speed is 2 or less,
    // and the loading view is told to go.
    const std::string& line = run.lines[static_cast<size_t>(start)].text;
    float sum = std::stof(line.substr(line.rfind(' ') + 1));
    EXPECT_LE(sum, 2.0f);
    double settle = run.lines[static_cast<size_t>(start)].seconds -
                    run.lines[static_cast<size_t>(placed)].seconds;
    EXPECT_GT(settle, 0.2) << "play started before the cables could settle";
    EXPECT_LT(settle, 3.0);
    EXPECT_GE(run.find("ローディング終了", start), start);

    // One clock line per second, "m:ss.hh", on time.
    double t0 = run.lines[static_cast<size_t>(start)].seconds;
    int from = start;
    for (int s = 0; s <= 9; ++s) {
        int at = run.find(fmt::format("clock 0:{:02}.", s), from);
        ASSERT_GE(at, 0) << "no clock text for second " << s;
        const LogLine& l = run.lines[static_cast<size_t>(at)];
        EXPECT_NEAR(l.seconds - t0, s, 0.05) << l.text;
        std::string shown = l.text.substr(6);
        ASSERT_EQ(shown.size(), 7u) << shown;
        EXPECT_EQ(shown[1], ':');
        EXPECT_EQ(shown[4], '.');
        from = at + 1;
    }
}

namespace {

// Where a flick in each direction takes the runner from each slot (-1: no
// jump). Slots 0, 1, 2 are the right column and 3, 4, 5 the left, each from
// the top, seen from behind the runner.
struct Direction {
    const char* name;
    const char* logText;
    float degrees; // of the flick on screen, 0 right, 90 up
    const char* key;
    int target[6];
};
const Direction kDirections[8] = {
    {"U", "上へ", 90, "kp8", {0, 0, 1, 3, 3, 4}},
    {"UR", "右上へ", 45, "up+right", {0, 0, 1, 0, 0, 1}},
    {"R", "右へ", 0, "right", {-1, -1, -1, 0, 1, 2}},
    {"DR", "右下へ", -45, "kp3", {-1, -1, -1, 1, 2, 2}},
    {"D", "下へ", -90, "down", {1, 2, -1, 4, 5, -1}},
    {"DL", "左下へ", -135, "down+left", {4, 5, 5, -1, -1, -1}},
    {"L", "左へ", 180, "kp4", {3, 4, 5, -1, -1, -1}},
    {"UL", "左上へ", 135, "kp7", {3, 3, 4, 3, 3, 4}},
};

bool isDirectionText(const std::string& text) {
    for (const Direction& d : kDirections)
        if (text == d.logText) return true;
    return false;
}

struct Step {
    int from;
    int direction;
    int to; // -1: no jump
    bool byKey;
};

// A walk over the slots that uses every (slot, direction) pair once: the
// ones that stay put first, then the unused ones, then the way to the
// nearest slot that still has unused pairs.
std::vector<Step> coveringWalk(int start) {
    std::set<std::pair<int, int>> unused;
    for (int s = 0; s < 6; ++s)
        for (int d = 0; d < 8; ++d)
            unused.insert({s, d});
    std::vector<Step> walk;
    int at = start;
    auto take = [&](int d) {
        int to = kDirections[d].target[at];
        walk.push_back({at, d, to, walk.size() % 3 == 2});
        unused.erase({at, d});
        if (to >= 0) at = to;
    };
    while (!unused.empty()) {
        int pick = -1;
        for (int d = 0; d < 8 && pick < 0; ++d)
            if (unused.count({at, d}) && kDirections[d].target[at] < 0) pick = d;
        for (int d = 0; d < 8 && pick < 0; ++d)
            if (unused.count({at, d})) pick = d;
        if (pick >= 0) {
            take(pick);
            continue;
        }
        // Breadth first to the nearest slot with work left; take the first hop.
        std::map<int, int> firstHop{{at, -1}};
        std::vector<int> queue{at};
        int goal = -1;
        for (size_t i = 0; i < queue.size() && goal < 0; ++i)
            for (int d = 0; d < 8; ++d) {
                int to = kDirections[d].target[queue[i]];
                if (to < 0 || firstHop.count(to)) continue;
                firstHop[to] = queue[i] == at ? d : firstHop[queue[i]];
                queue.push_back(to);
                for (int e = 0; e < 8; ++e)
                    if (unused.count({to, e})) goal = to;
                if (goal >= 0) break;
            }
        take(firstHop[goal]);
    }
    return walk;
}

// A quick mouse drag (or a key press) in the step's direction. Drags are 12
// or 24 hundredths of the screen height long: short hops and big jumps.
std::string flickCommand(const Step& s, int i) {
    const Direction& d = kDirections[s.direction];
    if (s.byKey) return fmt::format("key {}", d.key);
    float length = i % 2 == 0 ? 12.0f : 24.0f;
    float a = d.degrees * 3.14159265f / 180.0f;
    // The default headless screen is 540 x 960; script positions are
    // fractions from the top left.
    float dx = length / 100.0f * 960.0f * std::cos(a) / 540.0f;
    float dy = -length / 100.0f * std::sin(a);
    return fmt::format("drag 0.5 0.6 {:.4f} {:.4f} 0.1", 0.5f + dx, 0.6f + dy);
}

} // namespace

TEST(PlayerScenario, EveryFlickFromEverySlotLandsWhereTheTableSays) {
    StageData stage = stageOne();
    std::vector<Step> walk = coveringWalk(stage.runnerSlot);
    ASSERT_GE(walk.size(), 48u);

    // After a jump the next flick waits for the landing; after a flick that
    // stays put, for the flick's log (a key press may already have been read
    // by then, so a pause does instead).
    std::string script = "0 wait-log play starts\n";
    std::string delay = "0.3";
    for (size_t i = 0; i < walk.size(); ++i) {
        script += fmt::format("{} {}\n", delay, flickCommand(walk[i], int(i)));
        delay = "0.05";
        if (walk[i].to >= 0)
            script += "0 wait-log landed on slot\n";
        else if (walk[i].byKey)
            delay = "0.3";
        else
            script += "0.1 wait-log 時間：\n";
    }
    script += "0.2 quit\n";

    GameRun run = runGame("--stage 1 --max-seconds 150", script);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    int at = playStart(run);
    ASSERT_GE(at, 0);
    int goal = run.find("最後に到達", at);

    std::set<std::pair<int, int>> seen;
    for (size_t i = 0; i < walk.size(); ++i) {
        const Step& s = walk[i];
        const Direction& d = kDirections[s.direction];
        SCOPED_TRACE(
            fmt::format("step {}: {} from slot {}{}", i, d.name, s.from, s.byKey ? " (key)" : ""));
        int flick = run.find("時間：", at + 1);
        ASSERT_GE(flick, 0) << "the flick was not read";
        ASSERT_TRUE(goal < 0 || flick < goal) << "the stage ended before the walk did";
        int text = flick + 1;
        while (text < static_cast<int>(run.lines.size()) &&
               !isDirectionText(run.lines[static_cast<size_t>(text)].text))
            ++text;
        ASSERT_LT(text, static_cast<int>(run.lines.size())) << "no direction";
        EXPECT_EQ(run.lines[static_cast<size_t>(text)].text, d.logText);
        int next = run.find("時間：", text + 1);
        int jump = run.find("jump from slot", text);
        bool jumped = jump >= 0 && (next < 0 || jump < next);
        if (s.to < 0) {
            EXPECT_FALSE(jumped) << "jumped where the table has no jump";
        } else {
            ASSERT_TRUE(jumped) << "no jump";
            EXPECT_EQ(run.lines[static_cast<size_t>(jump)].text.rfind(
                          fmt::format("jump from slot {} to slot {}:", s.from, s.to), 0),
                      0u)
                << run.lines[static_cast<size_t>(jump)].text;
            int landed = run.find("landed on slot", jump);
            ASSERT_GE(landed, 0);
            EXPECT_EQ(run.lines[static_cast<size_t>(landed)].text.rfind(
                          fmt::format("landed on slot {} ", s.to), 0),
                      0u)
                << run.lines[static_cast<size_t>(landed)].text;
        }
        seen.insert({s.from, s.direction});
        at = text;
    }
    EXPECT_EQ(seen.size(), 48u);
}

TEST(PlayerScenario, TheRunEndsAtTheGoalAndStopsAtTheEndOfTheLine) {
    // Nothing but waiting; a few seconds past the end of the line are enough.
    GameRun run = runGame("--stage 1 --max-seconds 200", "0 wait-log end of the line\n3 quit\n");
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    int start = playStart(run);
    ASSERT_GE(start, 0);
    int goal = run.find("最後に到達", start, "warning");
    ASSERT_GE(goal, 0) << "never reached the goal";
    EXPECT_EQ(run.count("最後に到達", start), 1);
    double t = run.lines[static_cast<size_t>(goal)].seconds -
               run.lines[static_cast<size_t>(start)].seconds;
    // A stage without flicks lasts long enough to play and short enough to finish.
    EXPECT_GT(t, 40.0);
    EXPECT_LT(t, 120.0);
    // The clock shown stops with the goal: the reported time matches the run.
    const std::string& g = run.lines[static_cast<size_t>(goal)].text;
    EXPECT_NEAR(std::stod(g.substr(g.rfind(' ') + 1)), t, 0.05);
    EXPECT_EQ(run.count("clock ", goal), 0) << "the clock kept showing after the goal";

    int end = run.find("end of the line", goal);
    ASSERT_GE(end, 0) << "never stopped at the end of the line";
    EXPECT_EQ(run.count("end of the line", goal), 1);
    EXPECT_EQ(run.count("play starts", end), 0) << "a cleared stage started again";
}
