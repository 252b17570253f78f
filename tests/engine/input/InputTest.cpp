/*
 * Checks how Input turns queued events into state that is read once per frame. queueEvent stores
 * events, and beginFrame applies them in order until one would hide a press or touch that began in
 * this frame; that event and those after it wait for a later beginFrame. Edges such as
 * mouseButtonDown therefore last one frame and are not lost when press and release arrive
 * together.
 */
#include "engine/input/Input.h"

#include <gtest/gtest.h>

using namespace qv;
using T = InputEvent::Type;

namespace {
// Serves mouse and touch events alike; the finger id ties the down, move and up of one touch
// together.
InputEvent ev(T type, Vec2 p = {0, 0}, long long finger = 0) {
    InputEvent e;
    e.type = type;
    e.position = p;
    e.fingerId = finger;
    return e;
}
InputEvent key(T type, Key k) {
    InputEvent e;
    e.type = type;
    e.key = k;
    return e;
}
} // namespace

TEST(Input, MouseEdgesLandInSeparateFrames) {
    Input in;
    // Press and release arriving together: down this frame, up the next.
    in.queueEvent(ev(T::MouseDown, {10, 20}));
    in.queueEvent(ev(T::MouseUp, {30, 40}));
    in.beginFrame();
    EXPECT_TRUE(in.mouseButtonDown(0));
    EXPECT_TRUE(in.mouseButton(0));
    EXPECT_FALSE(in.mouseButtonUp(0));
    // The release point (30, 40) must not show yet, or the press would seem to have happened
    // there.
    EXPECT_EQ(in.mousePosition(), Vec2(10, 20));
    in.beginFrame();
    EXPECT_FALSE(in.mouseButtonDown(0));
    EXPECT_TRUE(in.mouseButtonUp(0));
    EXPECT_FALSE(in.mouseButton(0));
    EXPECT_EQ(in.mousePosition(), Vec2(30, 40));
    // Nothing is queued or held over any more, so this frame only ends the up edge.
    in.beginFrame();
    EXPECT_FALSE(in.mouseButtonUp(0));
}

TEST(Input, AQuickDragInOneFrameKeepsItsPressWhereItBegan) {
    Input in;
    in.queueEvent(ev(T::MouseMove, {10, 100}));
    in.queueEvent(ev(T::MouseDown, {10, 100}));
    // Held over, since applying it now would put the position at (10, 300) in the frame that
    // reports the press at (10, 100).
    in.queueEvent(ev(T::MouseMove, {10, 300}));
    in.queueEvent(ev(T::MouseUp, {10, 500}));
    in.queueEvent(ev(T::TouchDown, {1, 1}, 7));
    in.queueEvent(ev(T::TouchMove, {1, 50}, 7));
    in.beginFrame();
    EXPECT_TRUE(in.mouseButtonDown(0));
    EXPECT_EQ(in.mousePosition(), Vec2(10, 100));
    EXPECT_EQ(in.touchCount(), 0) << "the finger comes after the mouse, in order";
    // This frame takes the held move, the release and the finger's down. The finger's move waits
    // for the third frame, so that Began is seen at (1, 1).
    in.beginFrame();
    EXPECT_TRUE(in.mouseButtonUp(0));
    EXPECT_EQ(in.mousePosition(), Vec2(10, 500));
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.touch(0).position, Vec2(1, 1));
    in.beginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    EXPECT_EQ(in.touch(0).position, Vec2(1, 50));
}

TEST(Input, TouchPhasesRunBeganMovedStationaryEnded) {
    Input in;
    in.queueEvent(ev(T::TouchDown, {5, 5}, 3));
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.touch(0).fingerId, 3);
    in.queueEvent(ev(T::TouchMove, {8, 9}, 3));
    in.beginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    // The way since the last frame: (8, 9) less (5, 5).
    EXPECT_EQ(in.touch(0).deltaPosition, Vec2(3, 4));
    // No event came for the finger, so it turns Stationary and stays in the list.
    in.beginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
    in.queueEvent(ev(T::TouchUp, {9, 9}, 3));
    in.beginFrame();
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    EXPECT_EQ(in.touch(0).position, Vec2(9, 9));
    // An ended touch is listed for one frame and then dropped.
    in.beginFrame();
    EXPECT_EQ(in.touchCount(), 0);
    EXPECT_FALSE(in.mouseButtonDown(0)) << "touches are not mouse presses";
}

TEST(Input, QuickTapOfAFingerStillShowsBeganThenEnded) {
    Input in;
    in.queueEvent(ev(T::TouchDown, {1, 1}, 1));
    in.queueEvent(ev(T::TouchUp, {2, 2}, 1));
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    // Nothing new was queued; Ended comes from the release held over from the first frame.
    in.beginFrame();
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
}

TEST(Input, KeysAndNames) {
    Input in;
    in.queueEvent(key(T::KeyDown, Key::Up));
    in.queueEvent(key(T::KeyDown, Key::Left));
    // Different keys can go down in the same frame; only this release has to wait, because Up was
    // pressed in the frame it would fall in.
    in.queueEvent(key(T::KeyUp, Key::Up));
    in.beginFrame();
    EXPECT_TRUE(in.keyDown(Key::Up));
    EXPECT_TRUE(in.keyDown(Key::Left));
    in.beginFrame();
    EXPECT_TRUE(in.keyUp(Key::Up));
    EXPECT_TRUE(in.key(Key::Left));
    for (const char* n : {"a", "z", "0", "9", "escape", "space", "up", "kp1", "kp9"})
        EXPECT_EQ(keyName(keyFromName(n)), n);
    // A capital letter is accepted too, though the names given back above are in lower case.
    EXPECT_EQ(keyFromName("Q"), Key::Q);
    // A keypad name without its digit gives Unknown, not some default key.
    EXPECT_EQ(keyFromName("kp"), Key::Unknown);
    EXPECT_EQ(keyFromName("f13"), Key::Unknown);
}

TEST(Input, FrameEventsAreWhatArrivedForTheFrameHeldOverOrNot) {
    // Queuing a frame's events again, frame by frame, makes the same input:
    // a recorded run is played back that way.
    std::vector<std::vector<InputEvent>> frames = {
        {ev(T::MouseMove, {5, 5}), ev(T::MouseDown, {10, 20}), ev(T::MouseMove, {40, 20}),
         ev(T::MouseUp, {50, 20})},
        {},
        {ev(T::TouchDown, {1, 2}, 3), key(T::KeyDown, Key::Space)},
        {ev(T::TouchUp, {9, 2}, 3), key(T::KeyUp, Key::Space)},
    };
    // live gets the events directly, while again gets only what live reports through frameEvents.
    Input live, again;
    for (const auto& f : frames) {
        for (const auto& e : f)
            live.queueEvent(e);
        live.beginFrame();
        // Counts arrivals, not what was applied. Frame one reports all 4 events although the
        // second move and the release are held over, and frame two reports none although those two
        // take effect in it.
        ASSERT_EQ(live.frameEvents().size(), f.size());
        for (const auto& e : live.frameEvents())
            again.queueEvent(e);
        // again holds events over by the same rules, so a list that left out held events or
        // repeated them later would make the two inputs drift apart.
        again.beginFrame();
        EXPECT_EQ(again.mousePosition(), live.mousePosition());
        EXPECT_EQ(again.mouseButtonDown(0), live.mouseButtonDown(0));
        EXPECT_EQ(again.mouseButtonUp(0), live.mouseButtonUp(0));
        EXPECT_EQ(again.touchCount(), live.touchCount());
        EXPECT_EQ(again.keyDown(Key::Space), live.keyDown(Key::Space));
    }
}
