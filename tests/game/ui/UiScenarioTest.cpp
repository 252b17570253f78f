// The real game binary, headless, driven through its screens by a script
// that presses buttons by name: what the trace says a player went through.
#include "game/player/GameRun.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using player_test::GameRun;
using player_test::runGame;

namespace {

// Each line found after the one before it; the index of the last, or -1.
int inOrder(const GameRun& run, const std::vector<std::string>& prefixes, int from = 0) {
    int at = from;
    for (const std::string& p : prefixes) {
        int found = run.find(p, at);
        if (found < 0) {
            ADD_FAILURE() << "missing after line " << at << ": " << p;
            return -1;
        }
        at = found + 1;
    }
    return at - 1;
}

} // namespace

TEST(UiScenario, ThroughTheScreensAndBackToTheTitle) {
    const std::string script = R"(# the menus, a stage start, the dialog twice
0 wait-log view entered Title
0.5 button Help Button
0 wait-log view entered Help
0.5 button Back Button
0 wait-log view entered Title
0.5 button Stage Select Button
0 wait-log view entered StageSelect
0.5 button Back Button
0 wait-log view entered Title
0.5 button Start Button
0 wait-log view entered MainGame
0.5 key escape
0.5 button No Button
0.5 button Back Button
0.5 button Yes Button
0 wait-log view entered Title
0.2 quit
)";
    GameRun run = runGame("--max-seconds 60", script);
    ASSERT_EQ(run.exitCode, 0) << run.errors;
    EXPECT_EQ(run.find("run ended by quit"), static_cast<int>(run.lines.size()) - 1);

    // Start-up: the title stage settles behind the loading view.
    int at =
        inOrder(run, {"scene load requested UI_Scene", "message TitleStart", "view entered Loading",
                      "message LoadTransitionFinish", "message LoadEnd", "view entered Title",
                      "message TitleTransitionFinish"});
    at = inOrder(run,
                 {"message HelpTransition", "view entered Help", "message TitleTransition",
                  "view entered Title", "message StageSelectTransition", "view entered StageSelect",
                  "message TitleTransition", "view entered Title"},
                 at);
    // The first stage: built, loading, laid, settled, played.
    at = inOrder(run,
                 {"message GameStart", "instantiate Stage 1", "view entered Loading",
                  "記憶MainGame", "message LoadTransitionFinish", "message LoadEnd",
                  "view entered MainGame", "message MainGameTransitionFinish"},
                 at);
    // Escape brings the dialog over a paused game; NO closes it; the back
    // button brings it again and YES goes home.
    at = inOrder(run,
                 {"popup shown CheckDialog", "message Pause", "popup hidden CheckDialog",
                  "message Unpause", "popup shown CheckDialog", "message Pause",
                  "view entered Loading", "記憶Title", "popup hidden CheckDialog",
                  "message Unpause", "message TitleStart", "message LoadTransitionFinish",
                  "message LoadEnd", "view entered Title"},
                 at);
    EXPECT_GT(at, 0);
}

TEST(UiScenario, ALockedStageButtonCannotBePressed) {
    // No records: stage 1 is reached through the start button only.
    const std::string script = R"(0 wait-log view entered Title
0.5 button Stage Select Button
0 wait-log view entered StageSelect
0.5 button Stage Button 1
)";
    GameRun run = runGame("--max-seconds 30", script);
    EXPECT_EQ(run.exitCode, 3);
    EXPECT_NE(run.errors.find("script.txt line 4: no active, interactable button named 'Stage "
                              "Button 1'"),
              std::string::npos)
        << run.errors;
    EXPECT_EQ(run.find("message SelectStage"), -1);
}
