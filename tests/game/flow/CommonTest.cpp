/*
 * Runs Common's helpers in a real World ticked by hand at 60 frames a second. DelayMethod must run
 * its callback once, after a wait in game time or after one frame; FindDeep must return the first
 * match in hierarchy order.
 */
#include "game/flow/Common.h"

#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace {

constexpr float kDt = 1.0f / 60.0f;

// A routine is started on a component; this empty one serves as its owner.
class Host : public qv::Component {};

void tick(qv::World& w, int frames) {
    for (int i = 0; i < frames; ++i)
        w.tick(kDt);
}

TEST(DelayMethod, WaitsGameTimeAndStandsStillWhileTimeIsStopped) {
    qv::World w;
    Host& host = w.createObject("Host").addComponent<Host>();
    int runs = 0;
    w.setTimeScale(0.0f);
    host.startRoutine(Common::DelayMethod(3.0f, [&] { ++runs; }));
    tick(w, 600); // ten seconds of real time, none of game time
    EXPECT_EQ(runs, 0);

    w.setTimeScale(1.0f);
    // 170 frames are 2.83 s, short of the 3 s wait; the 20 after them reach 3.17 s. The gap on
    // both sides leaves room for rounding in the summed frame times.
    tick(w, 170);
    EXPECT_EQ(runs, 0) << "ran before three seconds of game time";
    tick(w, 20);
    EXPECT_EQ(runs, 1);
    tick(w, 200);
    EXPECT_EQ(runs, 1);
}

TEST(DelayMethod, WithoutAWaitRunsOnceOnTheNextFrame) {
    qv::World w;
    Host& host = w.createObject("Host").addComponent<Host>();
    int runs = 0;
    w.setTimeScale(0.0f); // a frame passes even while game time stands still
    host.startRoutine(Common::DelayMethod([&] { ++runs; }));
    // Starting the routine must not run the callback at once.
    EXPECT_EQ(runs, 0);
    tick(w, 1);
    EXPECT_EQ(runs, 1);
    tick(w, 3);
    EXPECT_EQ(runs, 1);
}

TEST(FindDeep, SearchesSelfFirstThenDepthFirstAndSkipsInactiveUnlessAsked) {
    qv::World w;
    qv::GameObject& root = w.createObject("Root");
    qv::GameObject& a = root.createChild("A");
    qv::GameObject& deep = a.createChild("Target");
    qv::GameObject& off = root.createChild("Off");
    qv::GameObject& hidden = off.createChild("Hidden");
    root.createChild("Target"); // shallower, but later in hierarchy order
    // Hidden is not switched off itself; it counts as inactive only through its parent.
    off.setActive(false);

    struct Case {
        qv::GameObject* self;
        const char* name;
        bool includeInactive;
        qv::GameObject* expected;
    };
    const Case cases[] = {
        {&root, "Root", false, &root},     {&root, "Target", false, &deep},
        {&root, "Hidden", false, nullptr}, {&root, "Hidden", true, &hidden},
        {&root, "target", true, nullptr}, // names match exactly, case included
        {&root, "Missing", true, nullptr}, {&off, "Off", false, &off}, // self is always looked at
    };
    for (const Case& c : cases)
        EXPECT_EQ(Common::FindDeep(*c.self, c.name, c.includeInactive), c.expected)
            << c.self->name() << " / " << c.name << " / " << c.includeInactive;
}

} // namespace
