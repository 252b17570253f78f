// What each kind of input does in each state of play: a flick by mouse,
// finger or key jumps with one jump cue; a press on a UI button is the UI's
// (no flick, no cue); nothing is read while the game is paused under the
// "Go Title?" dialog; a flick the shocked runner cannot take shakes the
// time text instead.
#include "PlayerWorld.h"

#include "engine/ui/UiButton.h"
#include "engine/ui/UiPopup.h"
#include "engine/ui/UiSystem.h"
#include "game/ui/Nudge.h"
#include "game/ui/UIManager.h"

#include <gtest/gtest.h>

namespace {

using T = qv::InputEvent::Type;

void send(PlayerWorld& w, T type, qv::Vec2 at, long long finger = 0) {
    qv::InputEvent e;
    e.type = type;
    e.position = at;
    e.fingerId = finger;
    w.world.input().queueEvent(e);
}

// A quick straight swipe of a finger, like PlayerWorld::drag with the mouse.
void touchDrag(PlayerWorld& w, qv::Vec2 from, qv::Vec2 by, int frames = 6) {
    send(w, T::TouchDown, from, 7);
    w.tick();
    for (int i = 1; i <= frames; ++i) {
        send(w, T::TouchMove, from + by * (float(i) / float(frames)), 7);
        w.tick();
    }
    send(w, T::TouchUp, from + by, 7);
    w.tick();
}

qv::Vec2 centreOf(PlayerWorld& w, const char* button) {
    qv::UiSystem& ui = w.world.system<qv::UiSystem>();
    qv::UiButton* b = ui.findButton(button);
    // Under the dialog the button cannot be pressed, but it is still there.
    if (!b)
        for (qv::UiButton* any : w.world.findObjectsOfType<qv::UiButton>())
            if (any->gameObject().name() == button && any->gameObject().activeInHierarchy())
                b = any;
    return b ? ui.screenRect(b->gameObject()).center() : qv::Vec2(-1, -1);
}

enum class Input { MouseFlick, TouchFlick, KeyFlick, MouseTapOnBack, TouchTapOnBack };
enum class State { Playing, Paused, Shocked };

void give(PlayerWorld& w, Input input) {
    const qv::Vec2 up(0, 200); // a fifth of the screen height
    switch (input) {
    case Input::MouseFlick:
        w.drag(up);
        break;
    case Input::TouchFlick:
        touchDrag(w, qv::Vec2(270, 480), up);
        break;
    case Input::KeyFlick:
        w.world.input().queueEvent({T::KeyDown, {}, 0, 0, qv::Key::Kp8});
        w.tick();
        w.world.input().queueEvent({T::KeyUp, {}, 0, 0, qv::Key::Kp8});
        w.tick();
        break;
    case Input::MouseTapOnBack: {
        qv::Vec2 at = centreOf(w, "Back Button");
        send(w, T::MouseMove, at);
        send(w, T::MouseDown, at);
        w.tick();
        send(w, T::MouseUp, at);
        w.tick();
        break;
    }
    case Input::TouchTapOnBack: {
        qv::Vec2 at = centreOf(w, "Back Button");
        send(w, T::TouchDown, at, 3);
        w.tick();
        send(w, T::TouchUp, at, 3);
        w.tick();
        break;
    }
    }
}

} // namespace

TEST(FlickInput, EachInputInEachStateOfPlay) {
    struct Case {
        Input input;
        State state;
        bool jumps;
        int cues;
        bool refusedSign;
    };
    const Case cases[] = {
        {Input::MouseFlick, State::Playing, true, 1, false},
        {Input::TouchFlick, State::Playing, true, 1, false},
        {Input::KeyFlick, State::Playing, true, 1, false},
        {Input::MouseTapOnBack, State::Playing, false, 0, false},
        {Input::TouchTapOnBack, State::Playing, false, 0, false},
        {Input::MouseFlick, State::Paused, false, 0, false},
        {Input::TouchFlick, State::Paused, false, 0, false},
        {Input::KeyFlick, State::Paused, false, 0, false},
        {Input::MouseTapOnBack, State::Paused, false, 0, false},
        {Input::MouseFlick, State::Shocked, false, 0, true},
        {Input::TouchFlick, State::Shocked, false, 0, true},
        {Input::KeyFlick, State::Shocked, false, 0, true},
        {Input::MouseTapOnBack, State::Shocked, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "input " << static_cast<int>(c.input) << ", state "
                                        << static_cast<int>(c.state));
        PlayerWorld w(1);
        ASSERT_TRUE(w.runUntilPlaying());
        w.tick(30);
        PlayerCtrl& p = w.player();
        p.noDamageFlg = true; // nothing on the cables interferes
        if (c.state == State::Paused) {
            UIManager::instance->BackButtonPush();
            w.tick(20);
            ASSERT_EQ(w.world.timeScale(), 0.0f);
        }
        if (c.state == State::Shocked) p.volt();
        const int jumpsBefore = w.countOf("info: jumpToExec called");
        const int cuesBefore = w.countOf("trace: sound se_jump");

        give(w, c.input);
        auto* nudge = w.main().timeText->getComponent<Nudge>();
        EXPECT_EQ(nudge->nudging(), c.refusedSign);
        EXPECT_EQ(w.countOf("trace: flick refused: the runner is shocked") > 0, c.refusedSign);
        w.tick(5);
        if (c.state == State::Paused) {
            // The player says NO: the game runs on and the input stays unread.
            UIManager::instance->m_dialog->buttons[1].button->click();
            w.tick(60);
        }
        EXPECT_EQ(w.countOf("info: jumpToExec called") - jumpsBefore > 0, c.jumps);
        EXPECT_EQ(w.countOf("trace: sound se_jump") - cuesBefore, c.cues);
    }
}

// The shocked runner reads no presses: one made in the last frames of a shock
// and let go just after it ends is no flick, whichever device made it.
TEST(FlickInput, APressMadeWhileShockedIsNoFlickWhenLetGoAfterTheShock) {
    enum class Device { Mouse, Touch, Arrow };
    for (Device device : {Device::Mouse, Device::Touch, Device::Arrow}) {
        SCOPED_TRACE(testing::Message() << "device " << static_cast<int>(device));
        PlayerWorld w(1);
        ASSERT_TRUE(w.runUntilPlaying());
        w.tick(30);
        PlayerCtrl& p = w.player();
        p.noDamageFlg = true;
        p.volt();
        w.tick(182); // the shock ends 186 frames after it began
        ASSERT_TRUE(p.voltFlg);
        const int jumpsBefore = w.countOf("info: jumpToExec called");
        const int cuesBefore = w.countOf("trace: sound se_jump");

        const qv::Vec2 from(270, 480), to(270, 680);
        switch (device) {
        case Device::Mouse:
            send(w, T::MouseMove, from);
            send(w, T::MouseDown, from);
            break;
        case Device::Touch:
            send(w, T::TouchDown, from, 7);
            break;
        case Device::Arrow:
            // An arrow waits 0.1 s for a partner, so its flick comes after the shock.
            w.world.input().queueEvent({T::KeyDown, {}, 0, 0, qv::Key::Up});
            break;
        }
        w.tick();
        ASSERT_TRUE(w.runUntil([&] { return !p.voltFlg; }, 0.2f));
        switch (device) {
        case Device::Mouse:
            send(w, T::MouseMove, to);
            send(w, T::MouseUp, to);
            break;
        case Device::Touch:
            send(w, T::TouchMove, to, 7);
            w.tick();
            send(w, T::TouchUp, to, 7);
            break;
        case Device::Arrow:
            w.world.input().queueEvent({T::KeyUp, {}, 0, 0, qv::Key::Up});
            break;
        }
        w.tick(10);
        EXPECT_EQ(w.countOf("info: jumpToExec called"), jumpsBefore);
        EXPECT_EQ(w.countOf("trace: sound se_jump"), cuesBefore);

        // The next press, after the shock, flicks as ever.
        w.drag(qv::Vec2(0, 200));
        w.tick(5);
        EXPECT_GT(w.countOf("info: jumpToExec called"), jumpsBefore);
    }
}
