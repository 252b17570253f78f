// The UI-views facility through the real frame loop: views that come and go
// with animated transitions, the navigation graph, popups with their buttons
// and callbacks, paths to children, and group fades.
#include "engine/core/World.h"
#include "engine/ui/ChildPath.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiGridLayout.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/UiPopup.h"
#include "engine/ui/UiPopupRegistry.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiView.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace qv;

namespace {

// Every duration below is counted in these steps: 6 frames are 0.1 s and 15 frames are 0.25 s.
constexpr float kDt = 1.0f / 60.0f;

// A world with one canvas and a record of its log, driven by queued input and fixed ticks. The log
// sink holds `this`, so the harness must stay where it was built and not be copied or moved.
struct ViewsWorld {
    World w;
    GameObject* canvas;
    std::vector<std::string> lines;

    ViewsWorld() {
        // This is the canvas's reference size, so the scale is 1 and the click positions in the
        // tests can be read straight from the layout numbers.
        w.input().setScreenSize(540, 960);
        // Some tests count trace lines such as "trace: view entered Title", so tracing has to be
        // on before anything runs.
        w.log().setTraceEnabled(true);
        w.log().addSink([this](LogLevel level, const std::string& text) {
            lines.push_back(fmt::format("{}: {}", Log::levelName(level), text));
        });
        canvas = &w.createObject("canvas");
        canvas->addComponent<UiCanvas>();
    }
    // A full-screen view root, hidden unless `shown`.
    UiView& view(const char* name, bool shown = false) {
        // Views are siblings under the canvas, and one created later lies above the earlier ones.
        // Tests that overlap two of them rely on the order of creation.
        GameObject& g = w.createObject(name, &canvas->transform());
        g.addComponent<UiRect>().stretch();
        UiView& v = g.addComponent<UiView>();
        g.setActive(shown);
        return v;
    }
    // The anchor is the parent's lower left corner, so in a full-screen parent `center` is also
    // the screen point to click.
    UiButton& button(GameObject& parent, const char* name, Vec2 center, Vec2 size) {
        GameObject& g = parent.createChild(name);
        g.addComponent<UiRect>().place(Vec2(0, 0), center, size);
        g.addComponent<UiImage>();
        return g.addComponent<UiButton>();
    }
    // Moves the pointer and presses in one frame, then releases in the next. A click therefore
    // moves time on by two frames, which running transitions feel as well.
    void click(Vec2 p) {
        InputEvent e;
        e.type = InputEvent::Type::MouseMove;
        e.position = p;
        w.input().queueEvent(e);
        e.type = InputEvent::Type::MouseDown;
        w.input().queueEvent(e);
        frame();
        e.type = InputEvent::Type::MouseUp;
        w.input().queueEvent(e);
        frame();
    }
    void frame(int n = 1) {
        for (int i = 0; i < n; ++i)
            w.tick(kDt);
    }
    // Compares whole lines, level prefix included, so a message that merely contains the text does
    // not count.
    int count(const std::string& line) const {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

// A view without a group is drawn at full strength, so it reads as 1 here.
float alphaOf(const UiView& v) {
    const UiGroup* g = v.gameObject().getComponent<UiGroup>();
    return g ? g->alpha : 1.0f;
}

} // namespace

TEST(UiView, ComesUpAfterItsTransitionOnUnscaledTimeAndGoesAway) {
    ViewsWorld vw;
    UiView& v = vw.view("Title");
    v.showTransition = UiTransitionStyle{UiTransitionKind::Fade, 0.25f, Ease::Linear};
    v.hideTransition = UiTransitionStyle{UiTransitionKind::Fade, 0.1f, Ease::Linear};
    int up = 0, gone = 0;
    v.addCameUpListener([&] { ++up; });
    v.addHiddenListener([&] { ++gone; });
    vw.w.setTimeScale(0.0f); // a paused game's screens still move

    EXPECT_EQ(v.state(), UiView::State::Hidden);
    v.show();
    EXPECT_TRUE(v.gameObject().activeSelf());
    EXPECT_EQ(v.state(), UiView::State::Showing);
    EXPECT_EQ(alphaOf(v), 0.0f) << "starts invisible, no flash at full strength";
    vw.frame(6); // 0.1 s
    // 0.1 s of a 0.25 s linear fade is 0.4. One frame is worth about 0.067, so the tolerance of
    // 0.02 also catches a fade that runs one frame early or late.
    EXPECT_NEAR(alphaOf(v), 0.4f, 0.02f);
    EXPECT_EQ(up, 0);
    // 6 + 9 frames make exactly the 0.25 s of the transition, so the listener must fire by the
    // last of them and not a frame later.
    vw.frame(9); // 0.25 s
    EXPECT_EQ(up, 1);
    EXPECT_TRUE(v.isUp());
    EXPECT_EQ(alphaOf(v), 1.0f);
    v.show(); // already up: nothing more
    vw.frame(3);
    EXPECT_EQ(up, 1);

    v.hide();
    EXPECT_TRUE(v.gameObject().activeSelf()) << "still fading";
    // The whole 0.1 s of the hide transition. Only at its end is the object switched off and the
    // hidden listener called.
    vw.frame(6);
    EXPECT_EQ(gone, 1);
    EXPECT_FALSE(v.gameObject().activeSelf());
    EXPECT_EQ(v.state(), UiView::State::Hidden);
}

TEST(UiView, ZeroLengthShowComesUpOnTheNextFrameNotTheSame) {
    ViewsWorld vw;
    UiView& v = vw.view("Loading");
    int up = 0;
    v.addCameUpListener([&] { ++up; });
    // The listener must not run inside this call, so a caller can finish its own setup before
    // anyone hears that the view is up.
    v.showNow();
    EXPECT_EQ(up, 0);
    vw.frame();
    EXPECT_EQ(up, 1);
    EXPECT_EQ(alphaOf(v), 1.0f);
}

TEST(UiView, SlideMovesAndReturnsToRestAndAShowCanTurnAHideBack) {
    ViewsWorld vw;
    UiView& v = vw.view("Panel", true);
    UiRect& rect = *v.gameObject().getComponent<UiRect>();
    // A rest position away from the origin tells a true return to rest from a plain reset to zero.
    rect.anchoredPosition = Vec2(10, 20);
    v.hideTransition = UiTransitionStyle{UiTransitionKind::SlideDown, 0.2f, Ease::Linear, 100.0f};
    v.showTransition = UiTransitionStyle{UiTransitionKind::SlideUp, 0.2f, Ease::Linear, 100.0f};
    EXPECT_TRUE(v.isUp()) << "an active root counts as shown";

    v.hide();
    vw.frame(6); // halfway down
    // Half of the 0.2 s has passed, so the view has gone 50 of its 100 units, from y 20 to y -30;
    // x must not change.
    EXPECT_NEAR(rect.anchoredPosition.y, 20.0f - 50.0f, 1.0f);
    EXPECT_NEAR(rect.anchoredPosition.x, 10.0f, 1e-4f);
    // Turned back halfway: it comes up from where it stands in half the time.
    int up = 0;
    v.addCameUpListener([&] { ++up; });
    v.show();
    // Half the way is left, which takes 0.1 s or 6 frames. After 5 the view is still moving and
    // after 7 it has arrived; a show that started over would need 12.
    vw.frame(5);
    EXPECT_EQ(up, 0);
    vw.frame(2);
    EXPECT_EQ(up, 1);
    EXPECT_EQ(rect.anchoredPosition, Vec2(10, 20)) << "back at rest";
}

TEST(UiView, PressesPassThroughAViewOnItsWayOut) {
    ViewsWorld vw;
    GameObject& under = vw.w.createObject("under", &vw.canvas->transform());
    under.addComponent<UiRect>().stretch();
    UiButton& below = vw.button(under, "Below", Vec2(100, 100), Vec2(120, 120));
    UiView& v = vw.view("Top", true);
    // Sits exactly over "Below", so one click position decides which of the two gets the press.
    UiButton& top = vw.button(v.gameObject(), "Go", Vec2(100, 100), Vec2(120, 120));
    UiSystem& ui = vw.w.system<UiSystem>();
    EXPECT_EQ(ui.findButton("Go"), &top);

    // A full second is 60 frames, so the two frames of the click fall well inside the hide.
    v.hideTransition.duration = 1.0f;
    v.hide();
    vw.click(Vec2(100, 100));
    EXPECT_EQ(top.clickCount(), 0);
    EXPECT_EQ(below.clickCount(), 1);
    EXPECT_EQ(ui.findButton("Go"), nullptr) << "the runner cannot press it either";
    EXPECT_EQ(ui.findButton("Below"), &below);
}

TEST(UiGroup, AlphaMultipliesDownTheTree) {
    ViewsWorld vw;
    GameObject& outer = vw.w.createObject("outer", &vw.canvas->transform());
    outer.addComponent<UiRect>().stretch();
    outer.addComponent<UiGroup>().alpha = 0.5f;
    GameObject& inner = outer.createChild("inner");
    inner.addComponent<UiRect>().place(Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(100, 100));
    inner.addComponent<UiGroup>().alpha = 0.5f;
    inner.addComponent<UiImage>().color = Color{1, 0, 0, 0.8f};
    DrawList2D list;
    vw.w.system<UiSystem>().buildDrawList(list);
    ASSERT_FALSE(list.vertices().empty());
    // The image's own 0.8 is multiplied by both groups, the one on its own object included: 0.8 *
    // 0.5 * 0.5 = 0.2.
    EXPECT_NEAR(list.vertices().front().color.a, 0.8f * 0.25f, 1e-5f);
}

TEST(UiNavigation, EnteringShowsOneViewAndRunsItsHooksOncePerEntering) {
    ViewsWorld vw;
    UiView& title = vw.view("Title", true);
    UiView& help = vw.view("Help");
    GameObject& navObject = vw.w.createObject("nav");
    UiNavigation& nav = navObject.addComponent<UiNavigation>();
    nav.addNode("Title", &title);
    nav.addNode("Help", &help);
    nav.addNode("Loading"); // nothing to show
    std::vector<std::string> ups;
    for (const char* n : {"Title", "Help", "Loading"})
        nav.addCameUpHook(n, [&ups, n] { ups.push_back(n); });
    // The start node is entered during the first frame, so it has to be set before that tick.
    nav.startNode = "Title";
    vw.frame();
    EXPECT_EQ(nav.current(), "Title");
    EXPECT_EQ(vw.count("trace: view entered Title"), 1);
    // A further frame shows that the hook ran once for the entering and is not called again while
    // the node stays current.
    vw.frame();
    EXPECT_EQ(ups, (std::vector<std::string>{"Title"})) << "an active view is up at once";

    // Both views change state within this call: the old one starts to hide as the new one starts
    // to show, and the hook for "Help" waits until its view is up.
    ASSERT_TRUE(nav.enter("Help"));
    EXPECT_EQ(title.state(), UiView::State::Hiding);
    EXPECT_EQ(help.state(), UiView::State::Showing);
    vw.frame(30);
    EXPECT_EQ(ups, (std::vector<std::string>{"Title", "Help"}));
    EXPECT_FALSE(title.gameObject().activeSelf());

    // A node without a view is up on the next frame; it hides whatever was up.
    nav.enter("Loading");
    // Even with no view to wait for, the hooks do not run inside enter() but on the next tick.
    EXPECT_EQ(ups.size(), 2u);
    vw.frame();
    EXPECT_EQ(ups.back(), "Loading");
    vw.frame(30);
    EXPECT_FALSE(help.gameObject().activeSelf());

    // Entered again: its hooks run again.
    nav.enter("Loading");
    // Three frames for one entering: the count goes from 1 to 2 and no further.
    vw.frame(3);
    EXPECT_EQ(std::count(ups.begin(), ups.end(), "Loading"), 2);

    // An unknown name changes nothing: the call returns false, the current node stays and one
    // warning is logged.
    EXPECT_FALSE(nav.enter("Nowhere"));
    EXPECT_EQ(nav.current(), "Loading");
    EXPECT_EQ(vw.count("warning: ui: no navigation node named 'Nowhere'"), 1);
}

TEST(UiNavigation, EdgesFollowButtonsOnlyFromTheirNode) {
    ViewsWorld vw;
    UiView& title = vw.view("Title", true);
    UiView& help = vw.view("Help");
    UiButton& toHelp = vw.button(title.gameObject(), "Help Button", Vec2(100, 100), Vec2(80, 80));
    UiButton& back = vw.button(help.gameObject(), "Back Button", Vec2(300, 100), Vec2(80, 80));
    UiNavigation& nav = vw.w.createObject("nav").addComponent<UiNavigation>();
    nav.addNode("Title", &title);
    nav.addNode("Help", &help);
    // An edge ties a button to a step between two nodes, and the press counts only while the
    // edge's first node is current.
    nav.addEdge("Title", "Help", toHelp);
    nav.addEdge("Help", "Title", back);
    nav.startNode = "Title";
    vw.frame();

    vw.click(Vec2(100, 100));
    EXPECT_EQ(nav.current(), "Help");
    // The node changes with the click itself, but the views take time. Half a second lets Title
    // leave and Help settle before the next press.
    vw.frame(30);
    vw.click(Vec2(300, 100));
    EXPECT_EQ(nav.current(), "Title");
    // Not from its node: a click made in code while "Title" is current goes nowhere.
    back.click();
    EXPECT_EQ(nav.current(), "Title");
}

TEST(UiNavigation, AHookThatEntersAnotherNodeStopsTheRest) {
    ViewsWorld vw;
    UiNavigation& nav = vw.w.createObject("nav").addComponent<UiNavigation>();
    nav.addNode("A");
    nav.addNode("B");
    int later = 0;
    // Enters B while the hooks of A are still being run. The rest of A's hooks belong to a node
    // that has been left, so `later` must stay 0.
    nav.addCameUpHook("A", [&] { nav.enter("B"); });
    nav.addCameUpHook("A", [&] { ++later; });
    nav.enter("A");
    vw.frame();
    EXPECT_EQ(nav.current(), "B");
    EXPECT_EQ(later, 0);
}

namespace {

// A dialog made the way a scene would: backdrop, panel with a message and two buttons.
struct Dialog {
    // Pointers to components that live in the World; they are good only as long as the dialog's
    // objects are.
    UiPopup* popup;
    UiButton* yes;
    UiButton* no;
    UiText* message;
};

// Builds the dialog in the order its setters rely on: labels and buttons are filled by index, so
// Yes is 0 and No is 1. It ends up hidden but registered, ready to be found by name.
Dialog makeDialog(ViewsWorld& vw) {
    GameObject& root = vw.w.createObject("CheckDialog", &vw.canvas->transform());
    root.addComponent<UiRect>().stretch();
    GameObject& backdrop = root.createChild("Backdrop");
    backdrop.addComponent<UiRect>().stretch();
    // Covers the whole screen and takes the presses that miss the buttons, so that nothing under
    // the dialog gets them.
    backdrop.addComponent<UiImage>().blocksInput = true;
    GameObject& panel = root.createChild("Container");
    // Centred on the 540 x 960 screen, the panel spans x 70 to 470 and y 330 to 630; the button
    // positions follow from its lower edge.
    panel.addComponent<UiRect>().place(Vec2(0.5f, 0.5f), Vec2(0, 0), Vec2(400, 300));
    GameObject& msg = panel.createChild("Message");
    msg.addComponent<UiRect>().place(Vec2(0.5f, 1.0f), Vec2(0, -60), Vec2(360, 60));
    UiText& message = msg.addComponent<UiText>();
    UiPopup& popup = root.addComponent<UiPopup>();
    popup.popupName = "CheckDialog";
    popup.labels.emplace_back(&message);
    UiButton* made[2];
    for (int i = 0; i < 2; ++i) {
        GameObject& b = panel.createChild(i == 0 ? "Yes Button" : "No Button");
        b.addComponent<UiRect>().place(Vec2(0.5f, 0.0f), Vec2(i == 0 ? -100.0f : 100.0f, 60),
                                       Vec2(160, 70));
        b.addComponent<UiImage>();
        made[i] = &b.addComponent<UiButton>();
        GameObject& t = b.createChild("Text");
        t.addComponent<UiRect>().stretch();
        popup.buttons.push_back({Ref<UiButton>(made[i]), Ref<UiText>(&t.addComponent<UiText>())});
    }
    // The pop animation scales this panel, which is why the test looks at the scale of "Container"
    // and not at that of the root.
    popup.view().moving = Ref<GameObject>(&panel);
    popup.view().showTransition = UiTransitionStyle{UiTransitionKind::Pop, 0.2f, Ease::OutBack};
    root.setActive(false);
    // Lookup by name goes through the registry, so without this the dialog would not be found.
    // Being inactive does not keep it from being found.
    vw.w.system<UiPopupRegistry>().add(popup);
    return Dialog{&popup, made[0], made[1], &message};
}

} // namespace

TEST(UiPopup, FoundByNameFilledInOrderAndPressedThroughItsCallbacks) {
    ViewsWorld vw;
    EXPECT_EQ(UiPopup::find(vw.w, "CheckDialog"), nullptr);
    // A button under the dialog that must not get presses while it is up.
    GameObject& under = vw.w.createObject("under", &vw.canvas->transform());
    under.addComponent<UiRect>().stretch();
    // Spans x 70 to 270 and y 340 to 540, so the press on Yes at (170, 390) lies over this button
    // too and must not reach it.
    UiButton& below = vw.button(under, "Below", Vec2(170, 440), Vec2(200, 200));
    Dialog d = makeDialog(vw);
    ASSERT_EQ(UiPopup::find(vw.w, "CheckDialog"), d.popup);
    EXPECT_EQ(UiPopup::find(vw.w, "Other"), nullptr);

    // One text more than there are buttons: the first two are used in order and the third is
    // dropped.
    d.popup->setButtonLabels({"YES", "NO", "extra"});
    d.popup->setLabelTexts({"Go Title?"});
    std::vector<std::string> calls;
    d.popup->setButtonCallbacks({[&] { calls.push_back("yes"); }, [&] { calls.push_back("no"); }});
    EXPECT_EQ(d.popup->buttons[0].label->text, "YES");
    EXPECT_EQ(d.popup->buttons[1].label->text, "NO");
    EXPECT_EQ(d.message->text, "Go Title?");

    vw.w.setTimeScale(0.0f); // the dialog of a paused game
    d.popup->show();
    EXPECT_EQ(vw.count("trace: popup shown CheckDialog"), 1);
    EXPECT_FALSE(d.popup->view().isUp()) << "animated, not instant";
    // OutBack rises above 1 before it settles, so the scale has to be read early: 3 frames are
    // 0.05 s of the 0.2 s.
    vw.frame(3);
    EXPECT_LT(d.popup->findChild("Container")->transform().localScale().x, 1.0f) << "popping in";
    // Brings the total to 15 frames or 0.25 s, past the end of the transition, so the buttons
    // stand at their full size for the clicks.
    vw.frame(12);
    EXPECT_TRUE(d.popup->view().isUp());

    // Yes sits at (170, 60 + 330) on the 540 x 960 screen: centre x 270 - 100, panel bottom 330.
    vw.click(Vec2(170, 390));
    vw.click(Vec2(370, 390));
    EXPECT_EQ(calls, (std::vector<std::string>{"yes", "no"}));
    vw.click(Vec2(170, 600)); // on the backdrop, over the button below
    EXPECT_EQ(below.clickCount(), 0);

    // New callbacks replace the old ones; the buttons keep one listener each.
    d.popup->setButtonCallbacks({[&] { calls.push_back("yes2"); }});
    d.yes->click();
    d.no->click();
    EXPECT_EQ(calls, (std::vector<std::string>{"yes", "no", "yes2"}));

    d.popup->hide();
    // Hiding a popup that is already on its way out does nothing, so the trace line appears once.
    d.popup->hide();
    EXPECT_EQ(vw.count("trace: popup hidden CheckDialog"), 1);
    vw.frame(20);
    EXPECT_FALSE(d.popup->gameObject().activeSelf());
    vw.click(Vec2(170, 440));
    EXPECT_EQ(below.clickCount(), 1) << "gone: presses reach the view again";
}

TEST(UiPopup, DestroyedPopupIsNotFound) {
    ViewsWorld vw;
    Dialog d = makeDialog(vw);
    // Lookup is tried both before and after a tick, so a popup being destroyed is not handed out
    // at either moment.
    d.popup->gameObject().destroy();
    EXPECT_EQ(UiPopup::find(vw.w, "CheckDialog"), nullptr);
    vw.frame();
    EXPECT_EQ(UiPopup::find(vw.w, "CheckDialog"), nullptr);
}

TEST(ChildPath, FindsDescendantsByNamesOneLevelEach) {
    World w;
    GameObject& root = w.createObject("root");
    GameObject& container = root.createChild("Container");
    GameObject& slot = container.createChild("Button - YES");
    GameObject& look = slot.createChild("Highlighted");
    GameObject& text = look.createChild("Text");
    look.setActive(false);
    container.createChild("Container"); // a same-named grandchild is not a child of root

    // Only a slash separates names, so "Button - YES" is one step. Each step must match a direct
    // child exactly, and an empty step at the start, middle or end makes the whole path fail.
    struct Case {
        const char* path;
        GameObject* expected;
    } cases[] = {
        {"Container", &container},
        {"Container/Button - YES/Highlighted/Text", &text}, // through an inactive object
        {"Container/Button - YES/Pressed/Text", nullptr},
        {"Button - YES", nullptr}, // not a direct child
        {"", nullptr},
        {"/Container", nullptr},
        {"Container//Button - YES", nullptr},
        {"Container/", nullptr},
        {"container", nullptr}, // names are exact
    };
    for (const Case& c : cases)
        EXPECT_EQ(findChildByPath(root, c.path), c.expected) << "'" << c.path << "'";
}

TEST(UiGridLayout, FillsRowsFromTheTopAndSkipsInactiveChildren) {
    World w;
    GameObject& grid = w.createObject("grid");
    UiGridLayout& layout = grid.addComponent<UiGridLayout>();
    layout.columns = 2;
    layout.cellSize = Vec2(100, 50);
    layout.spacing = Vec2(10, 20);
    std::vector<UiRect*> cells;
    for (int i = 0; i < 4; ++i) {
        GameObject& c = grid.createChild(fmt::format("c{}", i));
        cells.push_back(&c.addComponent<UiRect>());
    }
    // The hidden cell takes no slot: the third child moves up into the first row and the fourth
    // starts the second.
    cells[1]->gameObject().setActive(false);
    layout.apply();
    // Three visible cells: two rows, block 210 x 120.
    EXPECT_EQ(cells[0]->anchoredPosition, Vec2(-55, 35));
    // The block is centred on the grid's origin. The first centre is (-105 + 50, 60 - 25) = (-55,
    // 35); a column step adds 100 + 10 and a row step takes off 50 + 20.
    EXPECT_EQ(cells[2]->anchoredPosition, Vec2(55, 35));
    EXPECT_EQ(cells[3]->anchoredPosition, Vec2(-55, -35));
    EXPECT_EQ(cells[3]->sizeDelta, Vec2(100, 50));
}
