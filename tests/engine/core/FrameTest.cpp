/*
 * Checks what World::tick does with time: the clock, the fixed and frame steps of systems, and
 * routines that wait for seconds or frames; the Random generator is checked here too. The world
 * tests advance time by hand through tick, so no real clock is involved. The first system<T>()
 * call makes a system and later calls return the same one, which lets a test read the counts kept
 * in it.
 */
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

struct Waiter : Component {
    std::vector<std::string> events;
    Routine afterSeconds(float s, std::string tag) {
        co_await WaitSeconds{s};
        events.push_back(tag);
    }
    Routine everyFrame(int n) {
        for (int i = 0; i < n; ++i) {
            events.push_back("frame " + std::to_string(world().time().frameCount));
            co_await NextFrame{};
        }
    }
};

struct Counter : WorldSystem {
    explicit Counter(World&) {}
    void fixedStep(float dt) override {
        ++steps;
        last = dt;
    }
    int steps = 0;
    float last = 0;
};

// Makes other systems from inside its own steps, as a button's click does
// when it first touches the store.
struct Maker : WorldSystem {
    explicit Maker(World& w) : world(&w) {}
    void fixedStep(float) override { world->system<Counter>(); }
    // Only declared here, since the body needs Filler, which is defined further down.
    void frameStep(float) override;
    World* world;
    int frames = 0;
};

// Each N makes a separate type, and so a separate system in the world.
template <int N> struct Filler : WorldSystem {
    explicit Filler(World&) {}
    void frameStep(float) override { ++frames; }
    int order() const override { return -N; } // sorted in ahead of the maker
    int frames = 0;
};

void Maker::frameStep(float) {
    ++frames;
    // Five systems join while the world is going through its frame steps. On later frames the same
    // calls just find the systems already made.
    world->system<Filler<1>>();
    world->system<Filler<2>>();
    world->system<Filler<3>>();
    world->system<Filler<4>>();
    world->system<Filler<5>>();
}

} // namespace

TEST(Frame, ASystemMadeDuringAStepRunsFromTheNextOne) {
    World w;
    Maker& m = w.system<Maker>();
    w.tick(1.0f / 60);
    EXPECT_EQ(m.frames, 1);
    EXPECT_EQ(w.system<Filler<3>>().frames, 0) << "made this frame";
    // The 1/60 s frame holds one fixed step, and Maker makes Counter during it, so Counter has not
    // stepped yet.
    EXPECT_EQ(w.system<Counter>().steps, 0);
    w.tick(1.0f / 60);
    EXPECT_EQ(m.frames, 2);
    EXPECT_EQ(w.system<Filler<3>>().frames, 1);
    EXPECT_EQ(w.system<Counter>().steps, 1);
}

TEST(Frame, ClockScalesCapsAndStops) {
    World w;
    w.tick(1.0f);
    EXPECT_FLOAT_EQ(w.time().unscaledDeltaTime, 1.0f / 3.0f) << "long frames are cut to 1/3 s";
    EXPECT_FLOAT_EQ(w.time().deltaTime, 1.0f / 3.0f);
    w.setTimeScale(0.5f);
    w.tick(0.1f);
    EXPECT_FLOAT_EQ(w.time().deltaTime, 0.05f);
    w.setTimeScale(0);
    double before = w.time().time;
    w.tick(0.1f);
    EXPECT_EQ(w.time().deltaTime, 0.0f);
    EXPECT_EQ(w.time().time, before);
    // 1/3 + 0.1 + 0.1 is about 0.533, so the unscaled clock also ran through the stopped frame;
    // without that frame it would be about 0.433.
    EXPECT_GT(w.time().unscaledTime, 0.5);
}

TEST(Frame, FixedStepsFollowScaledTime) {
    World w;
    Counter& c = w.system<Counter>();
    for (int i = 0; i < 60; ++i)
        w.tick(1.0f / 60);
    EXPECT_EQ(c.steps, 60);
    EXPECT_FLOAT_EQ(c.last, 1.0f / 60);
    w.setTimeScale(0);
    for (int i = 0; i < 30; ++i)
        w.tick(1.0f / 60);
    EXPECT_EQ(c.steps, 60) << "nothing steps at time scale 0";
    w.setTimeScale(1);
    w.tick(1.0f / 30);
    // 1/30 s holds two steps of 1/60 s: 60 + 2 = 62.
    EXPECT_EQ(c.steps, 62);
    // A long frame runs only a few steps and drops the rest.
    w.setMaxFixedStepsPerFrame(3);
    // 0.3 s is below the 1/3 s cut and would hold 18 steps, so it is the limit of 3 that ends the
    // frame at 62 + 3 = 65.
    w.tick(0.3f);
    EXPECT_EQ(c.steps, 65);
    w.tick(1.0f / 60);
    // Had the other 15 steps been kept, this frame would run three again and reach 68.
    EXPECT_EQ(c.steps, 66) << "the dropped time does not come back later";
}

TEST(Frame, RoutinesWaitScaledSecondsAndFrames) {
    World w;
    Waiter& wt = w.createObject("w").addComponent<Waiter>();
    w.tick(0.1f);
    wt.startRoutine(wt.afterSeconds(0.3f, "done"));
    w.setTimeScale(0);
    for (int i = 0; i < 100; ++i)
        w.tick(0.1f);
    EXPECT_TRUE(wt.events.empty()) << "a wait stands still while time is stopped";
    w.setTimeScale(1);
    // Two frames give 0.2 s, short of the 0.3 s wait, and the third completes it. The 100 stopped
    // frames count for nothing.
    w.tick(0.1f);
    w.tick(0.1f);
    EXPECT_TRUE(wt.events.empty());
    w.tick(0.1f);
    EXPECT_EQ(wt.events, (std::vector<std::string>{"done"}));
}

TEST(Frame, NextFrameResumesOncePerFrame) {
    World w;
    Waiter& wt = w.createObject("w").addComponent<Waiter>();
    w.tick(0.016f); // frame 1
    // startRoutine runs the body at once up to its first co_await, so "frame 1" is logged before
    // the next tick.
    wt.startRoutine(wt.everyFrame(3));
    w.tick(0.016f);
    w.tick(0.016f);
    w.tick(0.016f);
    EXPECT_EQ(wt.events, (std::vector<std::string>{"frame 1", "frame 2", "frame 3"}));
    // The third tick after the start resumes the routine past its last wait; the loop ends and the
    // finished routine is no longer counted.
    EXPECT_EQ(w.routineCount(), 0u);
}

TEST(Frame, RoutinesDieWithTheirOwner) {
    World w;
    GameObject& g = w.createObject("w");
    Waiter& wt = g.addComponent<Waiter>();
    wt.startRoutine(wt.afterSeconds(0.05f, "late"));
    wt.startRoutine(wt.everyFrame(100));
    EXPECT_EQ(w.routineCount(), 2u);
    g.destroy();
    w.tick(0.1f); // the wait is due this frame, but the owner is gone at its end
    // everyFrame(100) still had nearly all its frames to go, so only the end of its owner can
    // bring the count to zero.
    EXPECT_EQ(w.routineCount(), 0u);
}

TEST(Frame, DeactivatingStopsRoutines) {
    World w;
    GameObject& g = w.createObject("w");
    Waiter& wt = g.addComponent<Waiter>();
    wt.startRoutine(wt.afterSeconds(0.05f, "late"));
    g.setActive(false);
    w.tick(0.1f);
    g.setActive(true);
    // The routine is dropped, not paused: this active frame is longer than the whole 0.05 s wait,
    // yet nothing is logged.
    w.tick(0.1f);
    EXPECT_TRUE(wt.events.empty());
}

TEST(Frame, RandomRangesIncludeBothEndsAndReseed) {
    Random r(7);
    bool sawLo = false, sawHi = false;
    for (int i = 0; i < 5000; ++i) {
        int v = r.rangeInt(0, 3);
        ASSERT_GE(v, 0);
        ASSERT_LE(v, 3);
        sawLo |= v == 0;
        sawHi |= v == 3;
        float f = r.rangeFloat(0.1f, 0.9f);
        ASSERT_GE(f, 0.1f);
        ASSERT_LE(f, 0.9f);
    }
    EXPECT_TRUE(sawLo && sawHi);
    Random a(42), b(1);
    // b began with another seed, so equal draws show that setSeed replaces the state completely.
    b.setSeed(42);
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.rangeFloat(3, 4), b.rangeFloat(3, 4));
}

TEST(Frame, RandomComesBackFromItsSeedAndDrawCount) {
    Random r(5);
    for (int i = 0; i < 37; ++i) {
        r.rangeInt(-15, 14);
        r.rangeFloat(0.1f, 0.9f);
    }
    Random copy;
    // The copy gets two numbers and nothing about the ranges drawn, so the place in the sequence
    // must follow from the seed and the draw count alone, even after mixed int and float draws.
    copy.restore(r.seed(), r.draws());
    EXPECT_EQ(copy.draws(), r.draws());
    for (int i = 0; i < 20; ++i) {
        EXPECT_EQ(copy.rangeInt(0, 1000), r.rangeInt(0, 1000)) << i;
        EXPECT_EQ(copy.rangeFloat(-180, 180), r.rangeFloat(-180, 180)) << i;
    }
    r.setSeed(9);
    EXPECT_EQ(r.seed(), 9);
    EXPECT_EQ(r.draws(), 0u) << "a new seed counts from zero";
}

TEST(Frame, AClockPutBackStepsOnTheSameFrames) {
    // Uneven window frames leave part of a fixed step over; two worlds given
    // the same clock and frame times step in the same frames.
    World a;
    Counter& ca = a.system<Counter>();
    // These add up to 0.043 s: two steps of 1/60 s, with about 0.0097 s left over.
    for (float dt : {0.013f, 0.021f, 0.009f})
        a.tick(dt);
    a.setTimeScale(0.5f);
    World b;
    Counter& cb = b.system<Counter>();
    // b runs a frame of its own first, so restoreClock has to replace a clock already in use.
    b.tick(1.0f / 60);
    b.restoreClock(a.clockState());
    EXPECT_EQ(b.time().time, a.time().time);
    EXPECT_EQ(b.timeScale(), 0.5f);
    // The worlds have made different numbers of steps so far, so only the steps from here on are
    // compared.
    int sa = ca.steps, sb = cb.steps;
    // The carried remainder decides the first frame: 0.017 s at half speed is 0.0085 s, too short
    // for a step, but with the 0.0097 s left over it makes about 0.0182 s and one step runs.
    for (float dt : {0.017f, 0.031f, 0.012f, 0.02f}) {
        a.tick(dt);
        b.tick(dt);
        EXPECT_EQ(ca.steps - sa, cb.steps - sb) << dt;
    }
}
