// The loading step of the screen flow, on the flow tests' game scene with a UIManager.
#include "game/flow/FlowWorld.h"

#include "game/flow/Messages.h"
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>

namespace {

FlowWorld::Options withUi() {
    FlowWorld::Options o;
    o.stageButtons = true;
    return o;
}

} // namespace

TEST(UIManagerLoading, StartsAtLoadingAndReportsItUpOneFrameLater) {
    FlowWorld w(withUi());
    // Frame 2 loaded the UI scene and entered Loading; frame 3 shows it up.
    UIManager* ui = UIManager::instance.get();
    ASSERT_NE(ui, nullptr);
    EXPECT_EQ(ui->currentNode(), "Loading");
    // Still zero although Loading is already the current node, which pins the report to the next
    // frame and not to the entering itself.
    EXPECT_EQ(w.countOf("trace: message LoadTransitionFinish"), 0);
    w.tick();
    EXPECT_EQ(w.countOf("trace: message LoadTransitionFinish"), 1);
    w.tick(5);
    EXPECT_EQ(w.countOf("trace: message LoadTransitionFinish"), 1) << "once per entering";
    w.world.bus().send<LoadEnd>();
    EXPECT_EQ(ui->currentNode(), "Title") << "nothing remembered yet: the title follows";
}

TEST(UIManagerLoading, StageButtonBuildsTheStageThenLoadsWithTheGameToFollow) {
    FlowWorld w(withUi());
    w.tick();
    UIManager* ui = UIManager::instance.get();
    // Drops the start-up lines, which already hold one LoadTransitionFinish; without this the
    // count of 1 checked further down would be 2, and the search could match old lines.
    w.clearLines();
    ui->PushStageButton(3);
    const std::vector<std::string> expected = {"trace: message SelectStage 3",
                                               "trace: instantiate Stage3",
                                               "trace: view entered Loading", "info: 記憶MainGame"};
    // Checks order, not adjacency: each search starts at the line the last one matched, so other
    // lines may lie between. The assertion has to stop on -1 before the cast, which would turn it
    // into a huge index.
    for (size_t i = 0, at = 0; i < expected.size(); ++i) {
        int found = w.indexOf(expected[i], static_cast<int>(at));
        ASSERT_GE(found, 0) << expected[i];
        at = static_cast<size_t>(found);
    }
    w.tick();
    EXPECT_EQ(w.countOf("trace: message LoadTransitionFinish"), 1);
    w.world.bus().send<LoadEnd>();
    EXPECT_EQ(ui->currentNode(), "MainGame");
    w.world.bus().send<StageClear>();
    EXPECT_EQ(ui->currentNode(), "Clear");
    w.world.bus().send<LoadEnd>();
    EXPECT_EQ(ui->currentNode(), "MainGame") << "the remembered view is kept";
    // Off and on again must leave one LoadEnd handler; if disabling left the old one in place,
    // enabling would add a second.
    ui->setEnabled(false);
    ui->setEnabled(true);
    EXPECT_EQ(w.world.bus().channel<LoadEnd>().handlerCount(), 1u);
    EXPECT_EQ(w.world.bus().channel<StageClear>().handlerCount(), 2u) << "MainCtrl's and ours";
}
