// Buttons pressed by mouse and touch through the real frame loop: presses
// go to the topmost button, a click is a press and release on the same one.
#include "engine/ui/UiButton.h"
#include "engine/core/World.h"
#include "engine/ui/ImmediateGui.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

using namespace qv;
using T = InputEvent::Type;

namespace {

struct ButtonWorld {
    World w;
    GameObject* canvas;

    ButtonWorld() {
        w.input().setScreenSize(540, 960);
        canvas = &w.createObject("canvas");
        canvas->addComponent<UiCanvas>();
    }
    // A button of `size` centred at `center` pixels (reference = screen here).
    UiButton& button(const char* name, Vec2 center, Vec2 size, std::vector<std::string>* log) {
        GameObject& g = w.createObject(name, &canvas->transform());
        g.addComponent<UiRect>().place(Vec2(0, 0), center, size);
        g.addComponent<UiImage>();
        UiButton& b = g.addComponent<UiButton>();
        if (log) b.addListener([log, name] { log->push_back(name); });
        return b;
    }
    void mouse(T type, Vec2 p) {
        InputEvent e;
        e.type = type;
        e.position = p;
        w.input().queueEvent(e);
    }
    void touch(T type, Vec2 p, long long id) {
        InputEvent e;
        e.type = type;
        e.position = p;
        e.fingerId = id;
        w.input().queueEvent(e);
    }
    void frame() { w.tick(1.0f / 60.0f); }
};

} // namespace

TEST(UiButton, PressGoesToTheTopmostButtonOnly) {
    ButtonWorld bw;
    std::vector<std::string> clicks;
    bw.button("under", Vec2(200, 200), Vec2(200, 100), &clicks);
    bw.button("over", Vec2(250, 200), Vec2(100, 100), &clicks);

    bw.mouse(T::MouseDown, Vec2(260, 200)); // where both overlap
    bw.mouse(T::MouseUp, Vec2(262, 201));
    bw.frame();
    EXPECT_TRUE(clicks.empty()); // the release lands in the next frame
    bw.frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"over"}));

    bw.mouse(T::MouseDown, Vec2(120, 200)); // only "under" is here
    bw.frame();
    bw.mouse(T::MouseUp, Vec2(120, 200));
    bw.frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"over", "under"}));
}

TEST(UiButton, AClickNeedsPressAndReleaseOnTheSameButton) {
    ButtonWorld bw;
    std::vector<std::string> clicks;
    UiButton& a = bw.button("a", Vec2(100, 100), Vec2(100, 100), &clicks);
    bw.button("b", Vec2(300, 100), Vec2(100, 100), &clicks);

    // Pressed on a: the pressed look while the pointer stays on it.
    bw.mouse(T::MouseDown, Vec2(100, 100));
    bw.frame();
    EXPECT_TRUE(a.isPressed());
    EXPECT_EQ(a.currentTint(), a.pressedColor);
    bw.mouse(T::MouseMove, Vec2(300, 100)); // slid over to b
    bw.frame();
    EXPECT_FALSE(a.isPressed());
    bw.mouse(T::MouseUp, Vec2(300, 100));
    bw.frame();
    EXPECT_TRUE(clicks.empty());

    // Pressed outside any button and released on one: nothing either.
    bw.mouse(T::MouseDown, Vec2(500, 500));
    bw.frame();
    bw.mouse(T::MouseUp, Vec2(100, 100));
    bw.frame();
    EXPECT_TRUE(clicks.empty());
    EXPECT_FALSE(a.isPressed());
}

TEST(UiButton, DisabledButtonsAndBlockersKeepPressesFromWhatIsUnder) {
    ButtonWorld bw;
    std::vector<std::string> clicks;
    bw.button("under", Vec2(200, 200), Vec2(200, 200), &clicks);
    UiButton& off = bw.button("off", Vec2(200, 200), Vec2(50, 50), &clicks);
    off.interactable = false;
    EXPECT_EQ(off.currentTint(), off.disabledColor);

    bw.mouse(T::MouseDown, Vec2(200, 200));
    bw.frame();
    bw.mouse(T::MouseUp, Vec2(200, 200));
    bw.frame();
    EXPECT_TRUE(clicks.empty());

    // A dimmed backdrop over everything catches presses too...
    GameObject& backdrop = bw.w.createObject("backdrop", &bw.canvas->transform());
    backdrop.addComponent<UiRect>().stretch();
    backdrop.addComponent<UiImage>().blocksInput = true;
    bw.mouse(T::MouseDown, Vec2(120, 200));
    bw.frame();
    bw.mouse(T::MouseUp, Vec2(120, 200));
    bw.frame();
    EXPECT_TRUE(clicks.empty());

    // ...until it goes; an inactive button takes no presses at all.
    backdrop.setActive(false);
    off.gameObject().setActive(false);
    bw.mouse(T::MouseDown, Vec2(200, 200));
    bw.frame();
    bw.mouse(T::MouseUp, Vec2(200, 200));
    bw.frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"under"}));
}

TEST(UiButton, TouchesPressButtonsLikeTheMouseEachFingerOnItsOwn) {
    ButtonWorld bw;
    std::vector<std::string> clicks;
    UiButton& a = bw.button("a", Vec2(100, 100), Vec2(100, 100), &clicks);
    bw.button("b", Vec2(300, 100), Vec2(100, 100), &clicks);

    bw.touch(T::TouchDown, Vec2(100, 100), 7);
    bw.touch(T::TouchDown, Vec2(300, 100), 8);
    bw.frame();
    EXPECT_TRUE(a.isPressed());
    bw.touch(T::TouchUp, Vec2(300, 110), 8); // b released on b
    bw.touch(T::TouchMove, Vec2(105, 100), 7);
    bw.frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
    EXPECT_TRUE(a.isPressed());
    bw.touch(T::TouchUp, Vec2(400, 400), 7); // a's finger lifted elsewhere
    bw.frame();
    bw.frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
    EXPECT_FALSE(a.isPressed());
}

TEST(UiButton, ClicksWorkWhileTheGameClockIsStoppedAndListenersMayDestroyTheButton) {
    ButtonWorld bw;
    bw.w.setTimeScale(0); // a paused game's dialog still answers
    std::vector<std::string> clicks;
    UiButton& b = bw.button("b", Vec2(100, 100), Vec2(100, 100), &clicks);
    Ref<UiButton> ref(&b);
    b.addListener([&bw, &b] { bw.w.destroy(b.gameObject()); });
    bw.mouse(T::MouseDown, Vec2(100, 100));
    bw.frame();
    bw.mouse(T::MouseUp, Vec2(100, 100));
    bw.frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"b"}));
    EXPECT_FALSE(ref);
    bw.frame();
}

namespace {
// Asks for an immediate-mode button every frame, like a tool component does.
struct ShotButton : Component {
    int presses = 0;
    bool show = true;
    void update() override {
        if (show && world().system<UiSystem>().gui().button(10, 10, 40, 20, "Shot")) ++presses;
    }
};
} // namespace

TEST(ImmediateGui, ButtonReportsThePressOnReleaseAndSitsAboveTheUi) {
    ButtonWorld bw;
    std::vector<std::string> clicks;
    // A retained button right under the immediate-mode one (top-left corner).
    bw.button("under", Vec2(30, 940), Vec2(60, 40), &clicks);
    ShotButton& shot = bw.w.createObject("tool").addComponent<ShotButton>();
    bw.frame();

    // (10, 10) from the top left of a 960-pixel screen is y = 950 - 20 .. 950.
    bw.mouse(T::MouseDown, Vec2(20, 940));
    bw.frame();
    EXPECT_EQ(shot.presses, 0);
    bw.mouse(T::MouseUp, Vec2(22, 941));
    bw.frame();
    EXPECT_EQ(shot.presses, 1);
    bw.frame();
    EXPECT_EQ(shot.presses, 1);
    EXPECT_TRUE(clicks.empty()); // the press belonged to the immediate-mode button

    // Released off the button: no press. A touch works as well.
    bw.mouse(T::MouseDown, Vec2(20, 940));
    bw.frame();
    bw.mouse(T::MouseUp, Vec2(200, 500));
    bw.frame();
    EXPECT_EQ(shot.presses, 1);
    bw.touch(T::TouchDown, Vec2(45, 935), 3);
    bw.frame();
    bw.touch(T::TouchUp, Vec2(45, 935), 3);
    bw.frame();
    EXPECT_EQ(shot.presses, 2);

    // Not drawn this frame: the retained button gets the press again.
    shot.show = false;
    bw.mouse(T::MouseDown, Vec2(20, 940));
    bw.frame();
    bw.mouse(T::MouseUp, Vec2(20, 940));
    bw.frame();
    EXPECT_EQ(clicks, (std::vector<std::string>{"under"}));
}

TEST(UiButton, APressCaughtByTheUiIsToldApartFromOneForTheGame) {
    ButtonWorld bw;
    UiButton& off = bw.button("not interactable", Vec2(100, 100), Vec2(80, 80), nullptr);
    off.interactable = false; // still keeps presses from what is under it
    bw.button("disabled", Vec2(300, 100), Vec2(80, 80), nullptr).setEnabled(false);
    GameObject& dim = bw.w.createObject("backdrop", &bw.canvas->transform());
    dim.addComponent<UiRect>().place(Vec2(0, 0), Vec2(100, 400), Vec2(80, 80));
    dim.addComponent<UiImage>().blocksInput = true;
    GameObject& picture = bw.w.createObject("picture", &bw.canvas->transform());
    picture.addComponent<UiRect>().place(Vec2(0, 0), Vec2(300, 400), Vec2(80, 80));
    picture.addComponent<UiImage>();
    bw.frame();

    const UiSystem& ui = bw.w.system<UiSystem>();
    struct Case {
        const char* what;
        Vec2 at;
        bool caught;
    } cases[] = {
        {"a button that cannot be pressed", Vec2(100, 100), true},
        {"a switched-off button", Vec2(300, 100), false},
        {"a blocking image", Vec2(100, 400), true},
        {"a plain image", Vec2(300, 400), false},
        {"open screen", Vec2(270, 700), false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui.catchesPress(c.at), c.caught) << c.what;
}
