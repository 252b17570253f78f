// The screen flow on the game's own UI scene, driven by presses of its
// buttons as a player makes them, over the flow tests' game scene (whose
// stages never settle, so each test sends LoadEnd itself where the player
// would).
#include "UiPress.h"
#include "game/flow/FlowWorld.h"

#include "engine/render/Image.h"
#include "engine/store/DataFolder.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/UiPopup.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiView.h"
#include "game/flow/Messages.h"
#include "game/ui/StageSelectButton.h"
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using ui_test::press;
using ui_test::runUntil;

namespace {

// Switches on the UI scene and leaves the other options at their defaults. A test that needs more
// takes this result and adds to it, as the one about saving does with its data folder.
FlowWorld::Options realUi() {
    FlowWorld::Options o;
    o.uiScene = true;
    return o;
}

// Reads the static instance on each call and dereferences it with no null check, so call it only
// while a FlowWorld with a UI manager is alive. A reference taken from it is good for that one
// world and must not be carried into the next.
UIManager& manager() {
    return *UIManager::instance;
}

// True when the lines appear in this order (each after the one before).
::testing::AssertionResult inOrder(const FlowWorld& f, const std::vector<std::string>& expected,
                                   int from = 0) {
    // The index where the next search starts. With from = 10 and matches at 12 and 15, the
    // searches start at 10, 13 and 16. Other log lines may lie between the matches, and a line
    // listed twice needs two entries in the log.
    int at = from;
    for (const std::string& line : expected) {
        int found = f.indexOf(line, at);
        // A negative index is how indexOf reports no match. The message names the first expected
        // line that failed, which may still be in the log ahead of the point the search had
        // reached.
        if (found < 0) return ::testing::AssertionFailure() << "missing or out of order: " << line;
        at = found + 1;
    }
    return ::testing::AssertionSuccess();
}

// Start-up done: the title view is up.
void toTitle(FlowWorld& f) {
    // Waits until the loading view is up before LoadEnd goes out, the same order a player's
    // start-up has. The helper returns void because gtest's fatal assertions need a plain return.
    ASSERT_TRUE(runUntil(f, "trace: message LoadTransitionFinish"));
    f.world.bus().send<LoadEnd>();
    ASSERT_TRUE(runUntil(f, "trace: message TitleTransitionFinish"));
}

// From the title into play on the first stage, the in-game view up.
void toPlay(FlowWorld& f) {
    // Two loadings are passed on the way into play, the one at start-up and the one the start
    // button opens, and each needs a LoadEnd of its own. The first leads to the title, the second
    // to the in-game view.
    toTitle(f);
    ASSERT_TRUE(press(f, "Start Button"));
    ASSERT_TRUE(runUntil(f, "trace: message LoadTransitionFinish"));
    f.world.bus().send<LoadEnd>();
    ASSERT_TRUE(runUntil(f, "trace: message MainGameTransitionFinish"));
}

} // namespace

TEST(ScreenFlow, StartsBehindTheLoadingViewWithTenNumberedButtons) {
    FlowWorld f(realUi());
    UIManager& ui = manager();
    EXPECT_EQ(ui.currentNode(), "Loading");
    ASSERT_EQ(ui.stageButtonList.size(), 10u);
    for (size_t i = 0; i < 10; ++i) {
        // The list counts from zero while names and captions count from one, so entry 0 is "Stage
        // Button 1" with the caption "1" and entry 9 is "Stage Button 10".
        StageSelectButton& b = *ui.stageButtonList[i];
        EXPECT_EQ(b.gameObject().name(), "Stage Button " + std::to_string(i + 1));
        EXPECT_EQ(b.gameObject().transform().parent(), &ui.stageButtonParent->transform());
        EXPECT_EQ(b.labelText->text, std::to_string(i + 1));
        // No clear time has been set in this world, and each of the ten tiles shows this text in
        // the place of one.
        EXPECT_EQ(b.timeText->text, "99:99:99");
    }

    // The loading view fades in first; the stage lays its cables once it is up.
    qv::UiView* loading = ui.controller->viewOf("Loading");
    ASSERT_NE(loading, nullptr);
    EXPECT_EQ(f.countOf("trace: message LoadTransitionFinish"), 0);
    // The frame limit turns a view that never comes up into a failed expectation below instead of
    // an endless loop.
    while (!loading->isUp() && f.world.time().frameCount < 200)
        f.tick();
    // The clock shows that the view really took time to fade in, at least a tenth of a second. The
    // finish message is still missing before the loop and is there once when the view is up.
    EXPECT_GE(f.world.time().unscaledTime, 0.1);
    EXPECT_EQ(f.countOf("trace: message LoadTransitionFinish"), 1);
    // Thirty more frames with the view up must add no second message: it marks the moment the view
    // arrives, not the state of being up.
    f.tick(30);
    EXPECT_EQ(f.countOf("trace: message LoadTransitionFinish"), 1);

    // Nothing remembered yet: the title follows.
    f.world.bus().send<LoadEnd>();
    // Checked with no tick after the send, so LoadEnd has to change the current node before send
    // returns. The message that the title has finished coming in is waited for separately.
    EXPECT_EQ(ui.currentNode(), "Title");
    EXPECT_TRUE(runUntil(f, "trace: message TitleTransitionFinish"));
}

TEST(ScreenFlow, StageButtonThreeStartsItsStageAndTheGameFollowsTheLoading) {
    FlowWorld f(realUi());
    // The keys count stages from zero, so time_2 belongs to stage 3. It is the one time stored
    // here, which is why button 3 takes a press further down while button 1 refuses it.
    f.world.system<qv::KeyValueStore>().setFloat("time_2", 80.0f); // stage 3 was cleared
    toTitle(f);
    ASSERT_TRUE(press(f, "Stage Select Button"));
    EXPECT_TRUE(
        inOrder(f, {"trace: message StageSelectTransition", "trace: view entered StageSelect"}));
    // Lets the change of view run out first, so that the two refused presses below tell about the
    // buttons and not about a view still on its way in.
    f.tick(30);
    EXPECT_FALSE(press(f, "Stage Button 1")) << "never cleared: locked";
    EXPECT_FALSE(press(f, "Stage Button 4")) << "no stage behind it";

    // Remembers the end of the log before the press. Passing it to inOrder keeps start-up and
    // title lines from standing in for those the press must cause.
    const int from = static_cast<int>(f.lines.size());
    ASSERT_TRUE(press(f, "Stage Button 3"));
    EXPECT_TRUE(inOrder(f,
                        {"trace: message SelectStage 3", "trace: instantiate Stage3",
                         "trace: view entered Loading", "info: 記憶MainGame"},
                        from));
    // The message and the stage name use the player's number, 3, while stageIndex counts from zero
    // and holds 2.
    EXPECT_EQ(f.main().stageIndex, 2);
    ASSERT_TRUE(runUntil(f, "trace: message LoadTransitionFinish"));
    // The view to enter after loading was noted when the button was pressed, as the last line of
    // the list above shows. LoadEnd carries no view name; it leads to the noted one, here MainGame
    // instead of Title.
    f.world.bus().send<LoadEnd>();
    EXPECT_EQ(manager().currentNode(), "MainGame");
    EXPECT_TRUE(runUntil(f, "trace: message MainGameTransitionFinish"));
}

TEST(ScreenFlow, TitleButtonsSendTheirMessagesAndMoveAlongTheGraph) {
    FlowWorld f(realUi());
    toTitle(f);
    // The steps form one walk and depend on their order: each button is pressed on the view the
    // step before it ended on. Both uses of the back button, from Help and from StageSelect, must
    // lead to Title.
    struct Step {
        const char* button;
        const char* message;
        const char* view;
    } steps[] = {
        {"Help Button", "trace: message HelpTransition", "Help"},
        {"Back Button", "trace: message TitleTransition", "Title"},
        {"Stage Select Button", "trace: message StageSelectTransition", "StageSelect"},
        {"Back Button", "trace: message TitleTransition", "Title"},
        {"Start Button", "trace: message GameStart", "Loading"},
    };
    for (const Step& s : steps) {
        // Taken anew for each step because the title lines occur twice in the walk. With one mark
        // for the whole walk, the second press of the back button could pass on the lines left by
        // the first.
        const int from = static_cast<int>(f.lines.size());
        ASSERT_TRUE(press(f, s.button)) << s.button;
        EXPECT_TRUE(inOrder(f, {s.message, std::string("trace: view entered ") + s.view}, from))
            << s.button;
        EXPECT_EQ(manager().currentNode(), s.view);
        // Gives the new view time to come in before the next step presses a button on it.
        f.tick(30);
    }
    // Loading is a stop on the way: currentNode names it, while beforeViewName holds the view that
    // LoadEnd will enter after it.
    EXPECT_EQ(manager().beforeViewName, "MainGame") << "the start button leaves the game to follow";
    EXPECT_EQ(f.stageName(), "Stage1");
}

TEST(ScreenFlow, DialogYesLoadsTheTitleAndDialogNoOnlyCloses) {
    FlowWorld f(realUi());
    toPlay(f);

    int from = static_cast<int>(f.lines.size());
    ASSERT_TRUE(press(f, "Back Button"));
    EXPECT_TRUE(inOrder(f, {"trace: popup shown CheckDialog", "trace: message Pause"}, from));
    EXPECT_EQ(f.world.timeScale(), 0.0f);
    qv::UiPopup* dialog = qv::UiPopup::find(f.world, "CheckDialog");
    ASSERT_NE(dialog, nullptr);
    // The order of the entries is part of what is checked: buttons[0] is YES and buttons[1] is NO.
    EXPECT_EQ(dialog->labels[0]->text, "Go Title?");
    EXPECT_EQ(dialog->buttons[0].label->text, "YES");
    EXPECT_EQ(dialog->buttons[1].label->text, "NO");
    // Each button has a second text under Highlighted, the look that the hold further down brings
    // up for YES. Both texts have to carry the same caption, or the words would change under the
    // player's finger.
    for (auto [path, text] : {std::pair{"Container/Button - YES/Highlighted/Text", "YES"},
                              std::pair{"Container/Button - NO/Highlighted/Text", "NO"}})
        EXPECT_EQ(dialog->findChild(path)->getComponent<qv::UiText>()->text, text) << path;
    // The time scale is 0 here, so the dialog can come up only if its transition does not wait for
    // scaled game time.
    f.tick(20);
    EXPECT_TRUE(dialog->view().isUp()) << "it comes up while the game is paused";

    // NO: the dialog goes and time runs again; nothing else changes.
    from = static_cast<int>(f.lines.size());
    ASSERT_TRUE(press(f, "No Button"));
    EXPECT_TRUE(inOrder(f, {"trace: popup hidden CheckDialog", "trace: message Unpause"}, from));
    // The loading view was already entered on the way into play, so the search must start at this
    // press; -1 means no such line has come since.
    EXPECT_EQ(f.indexOf("trace: view entered Loading", from), -1);
    EXPECT_EQ(manager().currentNode(), "MainGame");
    EXPECT_EQ(manager().beforeViewName, "MainGame");
    EXPECT_EQ(f.world.timeScale(), 1.0f);
    // The dialog's object is checked for being switched off only after some frames, which leaves
    // room for its way out.
    f.tick(20);
    EXPECT_FALSE(dialog->gameObject().activeSelf());

    // YES: loading first, then the dialog goes, then time runs, then the title is rebuilt.
    ASSERT_TRUE(press(f, "Back Button"));
    f.tick(20);
    // Splits the press into hold and release so that the look in between can be seen. What hold
    // returns has to be kept, because release takes it to let go of the same press.
    auto heldAt = ui_test::hold(f, "Yes Button");
    ASSERT_TRUE(heldAt);
    EXPECT_TRUE(dialog->findChild("Container/Button - YES/Highlighted")->activeSelf())
        << "held: the highlighted look";
    // Marked after the hold and before the release, so the lines below must come from letting go
    // of the button, not from touching it.
    from = static_cast<int>(f.lines.size());
    ui_test::release(f, *heldAt);
    EXPECT_TRUE(inOrder(f,
                        {"trace: view entered Loading", "info: 記憶Title",
                         "trace: popup hidden CheckDialog", "trace: message Unpause",
                         "trace: message TitleStart", "trace: instantiate TitleStage"},
                        from));
    EXPECT_EQ(f.world.timeScale(), 1.0f);
    ASSERT_TRUE(runUntil(f, "trace: message LoadTransitionFinish"));
    // Title was remembered on the release in place of MainGame, so this LoadEnd leads to the title
    // and not back into play.
    f.world.bus().send<LoadEnd>();
    EXPECT_EQ(manager().currentNode(), "Title");
}

TEST(ScreenFlow, EscapeDoesWhatTheBackButtonDoes) {
    FlowWorld f(realUi());
    // Key down and key up are queued in separate frames, so the game sees a full press each time
    // and the next call counts as a new one. The event is reused: only its type changes, the key
    // stays Escape.
    auto escape = [&f] {
        qv::InputEvent e;
        e.type = qv::InputEvent::Type::KeyDown;
        e.key = qv::Key::Escape;
        f.world.input().queueEvent(e);
        f.tick();
        e.type = qv::InputEvent::Type::KeyUp;
        f.world.input().queueEvent(e);
        f.tick();
    };
    toTitle(f);
    // Also serves the check after the help view: it leaves out what toTitle logged, so the
    // TitleTransition found there has to come from an escape.
    int from = static_cast<int>(f.lines.size());
    escape(); // the title has no back button
    EXPECT_EQ(manager().currentNode(), "Title");
    EXPECT_EQ(f.indexOf("trace: popup shown CheckDialog", from), -1);

    ASSERT_TRUE(press(f, "Help Button"));
    f.tick(30);
    escape();
    EXPECT_EQ(manager().currentNode(), "Title");
    EXPECT_GE(f.indexOf("trace: message TitleTransition", from), 0);

    f.tick(30);
    ASSERT_TRUE(press(f, "Start Button"));
    ASSERT_TRUE(runUntil(f, "trace: message LoadTransitionFinish"));
    // One mark serves the rest of the test. The check right after the next escape proves that no
    // dialog has been shown since, so the one found later belongs to the escape made in play.
    from = static_cast<int>(f.lines.size());
    escape(); // loading: nothing to go back to
    EXPECT_EQ(f.indexOf("trace: popup shown CheckDialog", from), -1);
    f.world.bus().send<LoadEnd>();
    f.tick(20);

    escape();
    EXPECT_TRUE(inOrder(f, {"trace: popup shown CheckDialog", "trace: message Pause"}, from));
    EXPECT_EQ(f.world.timeScale(), 0.0f);
    escape(); // with the dialog up: NO
    EXPECT_TRUE(inOrder(f, {"trace: popup hidden CheckDialog", "trace: message Unpause"}, from));
    EXPECT_EQ(manager().currentNode(), "MainGame");
    EXPECT_EQ(f.world.timeScale(), 1.0f);
}

TEST(ScreenFlow, ClearViewComesFromAnyViewAndLeadsToTheNextOrTheSameStage) {
    FlowWorld f(realUi());
    toTitle(f);
    UIManager& ui = manager();
    // Each view is entered directly through the controller, without buttons or their messages.
    // Clear is in the list too: a StageClear that arrives while it is up must leave it up.
    for (const char* view : {"Title", "Help", "MainGame", "Loading", "Clear"}) {
        ui.controller->enter(view);
        f.world.bus().send<StageClear>();
        EXPECT_EQ(ui.currentNode(), "Clear") << "from " << view;
        f.tick(30);
    }

    // Retry: the retry message, then the stage that was played is chosen again.
    f.main().stageIndex = 1;
    int from = static_cast<int>(f.lines.size());
    ASSERT_TRUE(press(f, "Retry Button"));
    EXPECT_TRUE(
        inOrder(f,
                {"trace: message GameRetry", "trace: message SelectStage 2",
                 "trace: instantiate Stage2", "trace: view entered Loading", "info: 記憶MainGame"},
                from));

    // Retry left the loading view up. StageClear leads from there to Clear without a LoadEnd, as
    // the loop above showed for Loading.
    f.world.bus().send<StageClear>();
    f.tick(30);
    from = static_cast<int>(f.lines.size());
    ASSERT_TRUE(press(f, "Next Stage Button"));
    EXPECT_TRUE(inOrder(f,
                        {"trace: message NextStage", "trace: instantiate Stage3",
                         "trace: view entered Loading", "info: 記憶MainGame"},
                        from));
    // One further than the index of 1 set for the retry: 1 + 1 = 2, which is Stage3.
    EXPECT_EQ(f.main().stageIndex, 2);
}

TEST(ScreenFlow, TheViewBehindTheLoadingIsTheLastActiveRoot) {
    FlowWorld f(realUi());
    toTitle(f);
    UIManager& ui = manager();
    // Switches all view roots off and then on again by their index in viewObject, so a test
    // decides exactly which ones count as active.
    auto onlyActive = [&ui](std::initializer_list<int> active) {
        for (auto& root : ui.viewObject)
            root->setActive(false);
        for (int i : active)
            ui.viewObject[static_cast<size_t>(i)]->setActive(true);
    };
    onlyActive({0, 4}); // Title and Clear
    ui.TransitionLoadingScreenTest("ignored");
    // Title at index 0 and Clear at index 4 are both active, and the later one wins. The string
    // passed in has no say in it.
    EXPECT_EQ(ui.beforeViewName, "Clear");
    EXPECT_EQ(ui.currentNode(), "Loading");
    // Clears the roots again before the second call. With none active the name must come out
    // empty, and the "Clear" from the first call must not linger.
    onlyActive({});
    ui.TransitionLoadingScreenTest("ignored");
    EXPECT_EQ(ui.beforeViewName, "");
}

TEST(ScreenFlow, ForwardersActOnTheButtonAtTheirIndexOnly) {
    FlowWorld f(realUi());
    UIManager& ui = manager();
    // These forwarders take an index from zero, so 3 is the fourth tile, the one captioned "4".
    StageSelectButton& fourth = *ui.stageButtonList[3];
    ui.SetStageButtonActiveDisplay(3, false, std::string("gone"));
    EXPECT_FALSE(fourth.button->interactable);
    EXPECT_TRUE(fourth.inactiveImage->gameObject().activeSelf());
    EXPECT_TRUE(fourth.noDataImage->gameObject().activeSelf());
    EXPECT_EQ(fourth.inactiveText->text, "gone");

    ui.SetStageButtonLabalText(0, "first");
    ui.SetStageButtonTimeText(1, "1:00.00");
    ui.SetStageButtonActive(2, false);
    // The same pointer is compared further down, so the tile must hold this very image and not a
    // copy of it.
    auto icon = std::make_shared<qv::Image>(4, 4);
    ui.SetStageButtonIcon(4, true, icon);
    EXPECT_EQ(ui.stageButtonList[0]->labelText->text, "first");
    EXPECT_EQ(ui.stageButtonList[1]->timeText->text, "1:00.00");
    EXPECT_FALSE(ui.stageButtonList[2]->button->interactable);
    EXPECT_TRUE(ui.stageButtonList[4]->stageIcon->gameObject().activeSelf());
    EXPECT_EQ(ui.stageButtonList[4]->stageIcon->sprite, icon);

    // Past the end (or before the start) nothing happens.
    for (int num : {10, 11, -1}) {
        ui.SetStageButtonLabalText(num, "x");
        ui.SetStageButtonActiveDisplay(num, false, std::string("x"));
        ui.SetStageButtonIcon(num, true, icon);
    }
    // Tiles 0 to 4 were changed above, so the stray writes are looked for in the untouched ones:
    // indexes 5 to 9 must still read "6" to "10".
    for (size_t i = 5; i < 10; ++i)
        EXPECT_EQ(ui.stageButtonList[i]->labelText->text, std::to_string(i + 1));
}

TEST(ScreenFlow, WithoutTheDialogTheBackButtonStillPauses) {
    FlowWorld::Options bare;
    bare.stageButtons = true; // a UI scene with a manager and no popup
    FlowWorld f(bare);
    // Drops what start-up logged, so the two checks on the log speak of the push alone.
    f.clearLines();
    manager().BackButtonPush();
    EXPECT_TRUE(f.logged("trace: message Pause"));
    EXPECT_EQ(f.indexOf("trace: popup shown CheckDialog"), -1);
    EXPECT_EQ(f.world.timeScale(), 0.0f);
    EXPECT_FALSE(manager().m_dialog);
}

TEST(ScreenFlow, ACopyWithoutAButtonStaysUnlistedAndUnpressable) {
    FlowWorld f(realUi());
    UIManager& ui = manager();
    // The replacement template has the StageSelectButton component but no button for it to use.
    // The ten tiles made at start-up came from the former template and stay as they are.
    ui.stageButtonPrefab =
        qv::Template{"Plain", [](qv::GameObject& root) { root.addComponent<StageSelectButton>(); }};
    // Takes the number shown to the player, not an index: 11 makes "Stage Button 11". The copy
    // still lands under the parent as child number eleven, while the list keeps its ten entries.
    ui.CreateStageButton(11);
    EXPECT_EQ(ui.stageButtonList.size(), 10u);
    const auto& children = ui.stageButtonParent->transform().children();
    ASSERT_EQ(children.size(), 11u);
    EXPECT_EQ(children.back()->gameObject().name(), "Stage Button 11");
}

// A second copy of the game plays with saving off, and its title says so in
// one line that fits the width of a phone held upright.
TEST(ScreenFlow, TheTitleSaysWhenSavingIsOff) {
    for (bool another : {true, false}) {
        FlowWorld::Options o = realUi();
        o.dataDir = std::string(QV_TEST_BINARY_DIR) + "/saving-off-title";
        o.claimDataFolder = true;
        // Declared before the flow world and so destroyed after it: when it holds the claim on the
        // folder, it holds it for the whole life of the second copy. In the second round it makes
        // no claim and the note must be absent.
        qv::World first;
        if (another) {
            first.system<qv::DataFolder>().setRoot(o.dataDir);
            std::string error;
            ASSERT_EQ(first.system<qv::DataFolder>().claim(error), qv::DataFolder::Claim::Ready);
        }
        FlowWorld f(o);
        toTitle(f);
        std::vector<qv::UiText*> notes;
        // Looks for the beginning of the sentence only, so a differently worded note would still
        // be found and then fail the exact comparison. Texts that are inactive, or under an
        // inactive parent, are not on screen and do not count.
        for (qv::UiText* t : f.world.findObjectsOfType<qv::UiText>())
            if (t->text.rfind("Saving is off", 0) == 0 && t->gameObject().activeInHierarchy())
                notes.push_back(t);
        if (!another) {
            EXPECT_TRUE(notes.empty());
            continue;
        }
        ASSERT_EQ(notes.size(), 1u);
        EXPECT_EQ(notes[0]->text, "Saving is off: another copy is open");
        // Both edges are checked against a screen 540 wide: a line that is too long could stick
        // out on the left as well as on the right.
        qv::Rect r = f.world.system<qv::UiSystem>().screenRect(notes[0]->gameObject());
        EXPECT_GE(r.x, 0.0f);
        EXPECT_LE(r.xMax(), 540.0f);
    }
}
