// An interruption (focus lost, minimised, a hidden tab) during play opens
// the "Go Title?" dialog over a paused game, as the back button does, and
// the game stays paused on return until the player answers; anywhere else
// it changes nothing.
#include "../player/PlayerWorld.h"

#include "engine/ui/UiPopup.h"
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>
#include <string>

namespace {

bool dialogUp() {
    UIManager* ui = UIManager::instance.get();
    return ui && ui->m_dialog && ui->m_dialog->isShowing();
}

} // namespace

TEST(Interruption, DuringPlayTheDialogComesUpAndStaysOnReturn) {
    PlayerWorld w(1);
    ASSERT_TRUE(w.runUntilPlaying());
    w.tick(30);
    ASSERT_EQ(UIManager::instance->currentNode(), "MainGame");
    float clock = w.main().currentTime;

    w.world.setApplicationPaused(true);
    w.tick(30);
    EXPECT_TRUE(dialogUp());
    EXPECT_EQ(w.world.timeScale(), 0.0f);
    w.world.setApplicationPaused(false);
    w.tick(30);
    EXPECT_TRUE(dialogUp()) << "the player chooses on return";
    EXPECT_EQ(w.main().currentTime, clock) << "the clock stood still";

    // A second interruption with the dialog up changes nothing.
    w.world.setApplicationPaused(true);
    w.tick();
    w.world.setApplicationPaused(false);
    EXPECT_EQ(w.countOf("trace: popup shown CheckDialog"), 1);
}

TEST(Interruption, OffPlayNothingChanges) {
    struct Case {
        const char* what;
        int stage; // 0: the title stage
        const char* view;
    } cases[] = {
        {"title", 0, "Title"},
        {"loading", 1, "Loading"},
        {"clear view", 1, "Clear"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PlayerWorld w(c.stage);
        if (std::string(c.view) == "Title") {
            ASSERT_TRUE(
                w.runUntil([] { return UIManager::instance->currentNode() == "Title"; }, 10.0f));
        }
        if (std::string(c.view) == "Clear") {
            ASSERT_TRUE(w.runUntilPlaying());
            w.main().goalStage();
            w.tick(5);
        }
        ASSERT_EQ(UIManager::instance->currentNode(), c.view);
        w.world.setApplicationPaused(true);
        w.tick(10);
        w.world.setApplicationPaused(false);
        w.tick(10);
        EXPECT_FALSE(dialogUp());
        EXPECT_EQ(w.world.timeScale(), 1.0f);
        EXPECT_EQ(UIManager::instance->currentNode(), c.view);
    }
}

// An interruption while the stage loads (the window hidden before play could
// start) is answered when play starts: the clock does not run with nobody
// looking, the game waits paused under the dialog.
TEST(Interruption, WhileTheStageLoadsPlayStartsPausedUnderTheDialog) {
    for (bool backBeforePlay : {true, false}) {
        SCOPED_TRACE(backBeforePlay ? "back before play" : "still away at play");
        PlayerWorld w(1);
        w.tick(2);
        ASSERT_EQ(UIManager::instance->currentNode(), "Loading");
        w.world.setApplicationPaused(true);
        w.tick(3);
        if (backBeforePlay) w.world.setApplicationPaused(false);
        EXPECT_FALSE(dialogUp()) << "nothing to answer while the stage loads";
        ASSERT_TRUE(w.runUntilPlaying());
        EXPECT_TRUE(dialogUp());
        EXPECT_EQ(w.world.timeScale(), 0.0f);
        w.world.setApplicationPaused(false);
        w.tick(60);
        EXPECT_TRUE(dialogUp()) << "the player chooses on return";
        EXPECT_EQ(w.main().currentTime, 0.0f) << "the play clock has not run";
        EXPECT_EQ(w.countOf("trace: popup shown CheckDialog"), 1);
    }
}
