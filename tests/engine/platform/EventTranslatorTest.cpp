// Window-system events into the engine's input: pixels with y up, touches
// that stay touches, and the edges of a press landing in the right frames.
#include "engine/platform/EventTranslator.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

#include <vector>

using namespace qv;
using P = PlatformEvent::Type;
using I = InputEvent::Type;

namespace {

// The position is in window points with y down, and button uses SDL's numbering, where 1 is the
// left button. The translator hands that on as button 0, which is what the checks on Input ask
// for.
PlatformEvent mouse(P type, float x, float y, int button = 1, bool fromTouch = false) {
    PlatformEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.button = button;
    e.fromTouch = fromTouch;
    return e;
}
// Unlike the mouse helper, x and y here are fractions of the window from 0 to 1, still with y
// down, so the window's size in points plays no part.
PlatformEvent finger(P type, float x, float y, long long id) {
    PlatformEvent e;
    e.type = type;
    e.x = x;
    e.y = y;
    e.fingerId = id;
    return e;
}
PlatformEvent simple(P type) {
    PlatformEvent e;
    e.type = type;
    return e;
}

} // namespace

TEST(EventTranslator, PositionsBecomePixelsWithYUpOnAnyScreen) {
    // Mouse points are scaled to pixels first and flipped after: on the 270x480 window y 100
    // becomes 200, then 959 - 200 = 759. Touch fractions span the size minus one, so that 1 lands
    // on the last pixel: 0.5 * 539 = 269.5, and 959 - 0.25 * 959 = 719.25.
    struct Case {
        int ptW, ptH, pxW, pxH;
        bool touch;
        float x, y;
        Vec2 want;
    } cases[] = {
        {540, 960, 540, 960, false, 0, 0, {0, 959}},     // top-left pixel
        {540, 960, 540, 960, false, 539, 959, {539, 0}}, // bottom-right pixel
        {540, 960, 540, 960, false, 100, 200, {100, 759}},
        {270, 480, 540, 960, false, 50, 100, {100, 759}}, // high-DPI: 2 pixels a point
        {540, 960, 540, 960, false, -20, 2000, {0, 0}},   // dragged outside: clamped
        {540, 960, 540, 960, true, 0, 0, {0, 959}},       // touch: fractions of the window
        {540, 960, 540, 960, true, 1, 1, {539, 0}},
        {540, 960, 540, 960, true, 0.5f, 0.25f, {269.5f, 719.25f}},
        {270, 480, 540, 960, true, 0.5f, 0.25f, {269.5f, 719.25f}},
    };
    for (const Case& c : cases) {
        EventTranslator t;
        t.setWindowSize(c.ptW, c.ptH, c.pxW, c.pxH);
        EventTranslator::Output out;
        t.translate(c.touch ? finger(P::FingerDown, c.x, c.y, 1)
                            : mouse(P::MouseButtonDown, c.x, c.y),
                    out);
        // Asserted rather than expected, since the lines below read the first element and an empty
        // list would be read out of bounds.
        ASSERT_EQ(out.input.size(), 1u);
        EXPECT_NEAR(out.input[0].position.x, c.want.x, 1e-3f) << c.x << "," << c.y;
        EXPECT_NEAR(out.input[0].position.y, c.want.y, 1e-3f) << c.x << "," << c.y;
        EXPECT_EQ(out.input[0].type, c.touch ? I::TouchDown : I::MouseDown);
    }
}

TEST(EventTranslator, MouseMadeUpFromTouchesIsDroppedAndButtonsAndKeysMap) {
    EventTranslator t;
    EventTranslator::Output out;
    t.translate(mouse(P::MouseButtonDown, 10, 10, 1, true), out);
    t.translate(mouse(P::MouseMotion, 12, 10, 1, true), out);
    t.translate(mouse(P::MouseButtonUp, 12, 10, 1, true), out);
    EXPECT_TRUE(out.input.empty());

    // SDL counts left, middle, right as 1, 2, 3, while the engine has right as 1 and middle as 2,
    // so the two numbers swap their order on the way through.
    t.translate(mouse(P::MouseButtonDown, 0, 0, 3), out); // SDL's right button
    t.translate(mouse(P::MouseButtonDown, 0, 0, 2), out); // middle
    t.translate(mouse(P::MouseButtonDown, 0, 0, 4), out); // a side button: not ours
    ASSERT_EQ(out.input.size(), 2u);
    EXPECT_EQ(out.input[0].button, 1);
    EXPECT_EQ(out.input[1].button, 2);

    // translate appends to the output it is given, so the two mouse presses must be cleared before
    // the key events are counted.
    out = {};
    PlatformEvent k = simple(P::KeyDown);
    k.key = Key::P;
    t.translate(k, out);
    k.repeat = true; // held down: the first press only
    t.translate(k, out);
    // The repeat flag is cleared as well, so that only the unknown key can be the cause of this
    // event being dropped.
    k.key = Key::Unknown;
    k.repeat = false;
    t.translate(k, out);
    ASSERT_EQ(out.input.size(), 1u);
    EXPECT_EQ(out.input[0].type, I::KeyDown);
    EXPECT_EQ(out.input[0].key, Key::P);
}

TEST(EventTranslator, FocusAndMinimisingPauseAndResumeOnceAndQuitEnds) {
    // One translator takes all the steps, because each result depends on what came before.
    // Restored tells nothing while the focus is still lost; only the FocusGained after it ends the
    // last reason to pause. The second FocusGained undoes nothing, so it is silent too.
    EventTranslator t;
    struct Step {
        P event;
        int paused; // -1 no change, 0 resumed, 1 paused
    } steps[] = {
        {P::FocusLost, 1},    {P::Minimized, -1}, {P::Restored, -1}, {P::FocusGained, 0},
        {P::FocusGained, -1}, {P::Minimized, 1},  {P::Restored, 0},
    };
    for (const Step& s : steps) {
        // A fresh output for each step, so that a pause told by an earlier event can't pass for
        // this one's.
        EventTranslator::Output out;
        t.translate(simple(s.event), out);
        if (s.paused < 0) {
            EXPECT_FALSE(out.paused.has_value()) << static_cast<int>(s.event);
        } else {
            ASSERT_TRUE(out.paused.has_value()) << static_cast<int>(s.event);
            EXPECT_EQ(*out.paused, s.paused == 1);
        }
    }
    for (P quit : {P::Quit, P::WindowClose}) {
        EventTranslator::Output out;
        t.translate(simple(quit), out);
        EXPECT_TRUE(out.quit);
    }
}

// A browser tab in the background gets no frames: its hiding and showing
// arrive in one batch after it comes back, and the pause must not be lost.
TEST(EventTranslator, APauseUndoneWithinOneBatchIsToldOverTwoFrames) {
    // A resume is put off to the next batch only if the pause came in the same one and nothing
    // still holds it at the end. Hidden, shown, hidden ends paused, so 1 is told and no resume
    // follows; a window still covered after its focus returns stays paused in the same way.
    struct Case {
        const char* name;
        std::vector<P> batch;
        int first, second; // paused state told by this batch and the next: -1 none, 0, 1
    } cases[] = {
        {"hidden and shown", {P::FocusLost, P::FocusGained}, 1, 0},
        {"minimised and restored", {P::Minimized, P::Restored}, 1, 0},
        {"hidden, shown, hidden", {P::FocusLost, P::FocusGained, P::FocusLost}, 1, -1},
        {"hidden only", {P::FocusLost}, 1, -1},
        {"covered and uncovered", {P::Covered, P::Uncovered}, 1, 0},
        {"covered while hidden, shown", {P::FocusLost, P::Covered, P::FocusGained}, 1, -1},
        {"focus lost while minimised, both undone",
         {P::Minimized, P::FocusLost, P::Restored, P::FocusGained},
         1,
         0},
    };
    auto told = [](const EventTranslator::Output& out) {
        return out.paused ? int(*out.paused) : -1;
    };
    for (const Case& c : cases) {
        EventTranslator t;
        EventTranslator::Output now;
        // begin opens each batch and comes before its events: it is what delivers a resume left
        // over from the batch before, even when no new event arrives.
        t.begin(now);
        for (P e : c.batch)
            t.translate(simple(e), now);
        EXPECT_EQ(told(now), c.first) << c.name;
        EventTranslator::Output next;
        t.begin(next);
        EXPECT_EQ(told(next), c.second) << c.name;
        // A third, empty batch shows that the put-off resume is told once and then forgotten.
        EventTranslator::Output after;
        t.begin(after);
        EXPECT_EQ(told(after), -1) << c.name;
    }
}

TEST(EventTranslator, PressMoveAndReleaseEdgesLandInTheirFramesAndTouchesAreNotMouse) {
    World w;
    EventTranslator t;
    t.setWindowSize(540, 960, 540, 960);
    w.input().setScreenSize(540, 960);
    // Takes an event the whole way from the platform to the world's queue. Only input events are
    // passed on; the pause and quit results are ignored here.
    auto feed = [&](const PlatformEvent& e) {
        EventTranslator::Output out;
        t.translate(e, out);
        for (const InputEvent& ie : out.input)
            w.input().queueEvent(ie);
    };
    const Input& in = w.input();

    // A quick click inside one frame: down now, up next frame.
    feed(mouse(P::MouseButtonDown, 100, 900));
    // The release is queued 10 pixels further right in the same frame. Its position has to wait
    // along with its edge, so the first tick still reads x 100 and the second reads 110.
    feed(mouse(P::MouseButtonUp, 110, 900));
    w.tick(1.0f / 60);
    EXPECT_TRUE(in.mouseButtonDown(0));
    EXPECT_EQ(in.mousePosition(), Vec2(100, 59));
    w.tick(1.0f / 60);
    EXPECT_FALSE(in.mouseButtonDown(0));
    EXPECT_TRUE(in.mouseButtonUp(0));
    EXPECT_EQ(in.mousePosition(), Vec2(110, 59));
    // The top row in window coordinates, y 0, comes out as 959. The same tick also shows that the
    // release edge lasts a single frame.
    feed(mouse(P::MouseMotion, 200, 0));
    w.tick(1.0f / 60);
    EXPECT_FALSE(in.mouseButtonUp(0));
    EXPECT_EQ(in.mousePosition(), Vec2(200, 959));

    // A touch, with the mouse events SDL would make up from it: only the
    // touch arrives, through its phases.
    feed(finger(P::FingerDown, 0.5f, 0.5f, 42));
    // The same spot as the finger, half of 540 by 960, but flagged as made from a touch; without
    // the flag it would count as a left press.
    feed(mouse(P::MouseButtonDown, 270, 480, 1, true));
    w.tick(1.0f / 60);
    ASSERT_EQ(in.touchCount(), 1);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Began);
    EXPECT_EQ(in.touch(0).fingerId, 42);
    EXPECT_FALSE(in.mouseButtonDown(0));
    EXPECT_FALSE(in.mouseButton(0));
    feed(finger(P::FingerMotion, 0.5f, 0.25f, 42));
    w.tick(1.0f / 60);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Moved);
    EXPECT_GT(in.touch(0).deltaPosition.y, 0.0f); // moved up the screen: y grows
    // No event is fed before this tick: a finger that is down and sends nothing turns from Moved
    // to Stationary.
    w.tick(1.0f / 60);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Stationary);
    feed(finger(P::FingerUp, 0.5f, 0.25f, 42));
    feed(mouse(P::MouseButtonUp, 270, 240, 1, true));
    // The lifted finger is still listed for this one frame so that its Ended phase can be read;
    // the next tick removes it.
    w.tick(1.0f / 60);
    EXPECT_EQ(in.touch(0).phase, TouchPhase::Ended);
    EXPECT_FALSE(in.mouseButtonUp(0));
    w.tick(1.0f / 60);
    EXPECT_EQ(in.touchCount(), 0);
}
