/*
 * Each test steps a World by hand and checks what its components are told, and when. Probes append
 * tagged strings to a shared log, so one comparison with an expected list checks both which
 * moments came and their order. Calls such as addComponent or setActive can log at once, while
 * start, the frame steps, requested destruction and scene loads wait for tick. Several tests
 * therefore check the state both before and after a tick, and clear the log in between to look at
 * one stretch alone.
 */
#include "MomentProbe.h"

#include "engine/core/World.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qv;

using core_test::Events;
using core_test::Probe;

// Awake and enable arrive inside addComponent, start only with the next tick. An object asked to
// go still gets that frame's update and late update, and is then disabled before it is destroyed.
TEST(Lifecycle, MomentsArriveInFrameOrder) {
    Events log; // outlives the world, which tells probes of its teardown
    World w;
    GameObject& g = w.createObject("g");
    g.addComponent<Probe>(log);
    EXPECT_EQ(log, (Events{"p.awake", "p.enable"}));
    w.tick(1.0f / 60);
    EXPECT_EQ(log, (Events{"p.awake", "p.enable", "p.start", "p.update", "p.late"}));
    log.clear();
    w.setApplicationPaused(true);
    w.setApplicationPaused(false);
    g.destroy();
    EXPECT_EQ(log, (Events{"p.pause", "p.resume"})) << "destruction waits for the end of the frame";
    w.tick(1.0f / 60);
    EXPECT_EQ(log, (Events{"p.pause", "p.resume", "p.update", "p.late", "p.disable", "p.destroy"}));
}

TEST(Lifecycle, TemplateComponentsWakeOnceTheTreeIsBuilt) {
    Events log; // outlives the world, which tells probes of its teardown
    World w;
    // Starts at -1 so that an awake that never ran can't be mistaken for one that found no
    // children.
    int seenChildren = -1;
    struct CountsChildren : Component {
        explicit CountsChildren(int& out) : out(&out) {}
        void awake() override { *out = transform().childCount(); }
        int* out;
    };
    Template t{"tree", [&](GameObject& root) {
                   // Added before the child exists, yet its awake counts one child: waking is held
                   // back until the builder has returned, which is also why "built" comes first in
                   // the log.
                   root.addComponent<CountsChildren>(seenChildren);
                   root.createChild("a").addComponent<Probe>(log, "a");
                   log.push_back("built");
               }};
    GameObject& inst = w.instantiate(t, Vec3(1, 2, 3));
    EXPECT_EQ(seenChildren, 1);
    EXPECT_EQ(log, (Events{"built", "a.awake", "a.enable"}));
    EXPECT_EQ(inst.transform().position(), Vec3(1, 2, 3));
    EXPECT_EQ(inst.name(), "tree");
}

TEST(Lifecycle, ActivationAndEnablingFollowTheHierarchy) {
    Events log; // outlives the world, which tells probes of its teardown
    World w;
    GameObject& parent = w.createObject("parent");
    GameObject& child = parent.createChild("child");
    parent.setActive(false);
    Probe& p = child.addComponent<Probe>(log);
    EXPECT_TRUE(log.empty()) << "nothing wakes on an inactive object";
    w.tick(0.016f);
    EXPECT_TRUE(log.empty());
    parent.setActive(true);
    EXPECT_EQ(log, (Events{"p.awake", "p.enable"}));
    // Lets the first start, update and late update pass, so that the cleared log holds only what
    // the disabling causes.
    w.tick(0.016f);
    log.clear();
    p.setEnabled(false);
    w.tick(0.016f);
    EXPECT_EQ(log, (Events{"p.disable"})) << "a disabled component gets no frame steps";
    log.clear();
    // From here the component's own switch, the child's and the parent's are turned separately.
    // The probe is enabled again only when all three are on, and it gets no second awake, since it
    // woke earlier.
    child.setActive(false);
    p.setEnabled(true);
    parent.setActive(false);
    parent.setActive(true);
    EXPECT_TRUE(log.empty()) << "the child itself is still inactive";
    child.setActive(true);
    EXPECT_EQ(log, (Events{"p.enable"}));
}

TEST(Lifecycle, StartComesBeforeTheFirstUpdateEvenWhenMadeMidFrame) {
    Events log; // outlives the world, which tells probes of its teardown
    World w;
    struct Spawner : Component {
        explicit Spawner(Events& l) : log(&l) {}
        void update() override {
            // Without the flag a second object would be made in the next tick, and its awake and
            // enable would appear in the final list.
            if (!made) gameObject().world().createObject("late").addComponent<Probe>(*log, "late");
            made = true;
        }
        Events* log;
        bool made = false;
    };
    w.createObject("s").addComponent<Spawner>(log);
    w.tick(0.016f);
    // The new object misses the rest of the frame it was made in, even the late update, so that
    // start can come first in the next one.
    EXPECT_EQ(log, (Events{"late.awake", "late.enable"}));
    w.tick(0.016f);
    EXPECT_EQ(log, (Events{"late.awake", "late.enable", "late.start", "late.update", "late.late"}));
}

TEST(Lifecycle, RefsReadEmptyAfterDestructionTakesEffect) {
    Events log; // outlives the world, which tells probes of its teardown
    World w;
    GameObject& parent = w.createObject("parent");
    GameObject& child = parent.createChild("child");
    Ref<GameObject> rp(&parent), rc(&child);
    Ref<Probe> probe(&child.addComponent<Probe>(log));
    // Only the parent is asked to go; the child and its probe go with it, and refs to all three
    // turn empty in the same tick.
    parent.destroy();
    EXPECT_TRUE(rc && probe) << "still there until the end of the frame";
    w.tick(0.016f);
    EXPECT_FALSE(rp);
    EXPECT_FALSE(rc);
    EXPECT_FALSE(probe);
    EXPECT_TRUE(w.rootObjects().empty());
}

TEST(Lifecycle, DestroyingOneComponentKeepsItsObject) {
    Events log; // outlives the world, which tells probes of its teardown
    World w;
    GameObject& g = w.createObject("g");
    Probe& a = g.addComponent<Probe>(log, "a");
    g.addComponent<Probe>(log, "b");
    Ref<Probe> ra(&a);
    a.destroy();
    w.tick(0.016f);
    EXPECT_FALSE(ra);
    ASSERT_EQ(g.getComponents<Probe>().size(), 1u);
    EXPECT_EQ(g.getComponent<Probe>()->tag, "b");
}

TEST(Lifecycle, FindsByTypeAndInHierarchy) {
    Events log; // outlives the world, which tells probes of its teardown
    World w;
    GameObject& root = w.createObject("root");
    GameObject& a = root.createChild("a");
    GameObject& b = a.createChild("b");
    b.addComponent<Probe>(log, "deep");
    EXPECT_EQ(root.getComponentInChildren<Probe>()->tag, "deep");
    EXPECT_EQ(b.getComponentInParent<Probe>()->tag, "deep");
    EXPECT_EQ(w.findObjectOfType<Probe>()->tag, "deep");
    // Switching off the middle object hides the probe below it from the searches, though the
    // probe's own object was never switched off. Passing true includes inactive objects.
    a.setActive(false);
    EXPECT_EQ(root.getComponentInChildren<Probe>(), nullptr);
    EXPECT_NE(root.getComponentInChildren<Probe>(true), nullptr);
    EXPECT_EQ(w.findObjectOfType<Probe>(), nullptr);
}

TEST(Lifecycle, ScenesLoadAdditivelyOnALaterFrame) {
    World w;
    int built = 0;
    w.registerScene("Extra", [&](World& world) {
        ++built;
        // No scene is named here; an object made while a scene's builder runs belongs to that
        // scene.
        world.createObject("in-extra");
    });
    w.loadSceneAdditive("Extra");
    EXPECT_EQ(built, 0);
    EXPECT_TRUE(w.isSceneLoadPending("Extra"));
    w.tick(0.016f);
    EXPECT_EQ(built, 1);
    Scene* s = w.findScene("Extra");
    ASSERT_NE(s, nullptr);
    ASSERT_EQ(w.rootObjects(s).size(), 1u);
    EXPECT_EQ(w.rootObjects(s)[0]->scene(), s);
}

TEST(Lifecycle, TracesSceneLoadsMessagesAndInstantiation) {
    std::vector<std::string> lines;
    World w;
    w.log().setTraceEnabled(true);
    w.log().addSink([&](LogLevel l, const std::string& t) {
        if (l == LogLevel::Trace) lines.push_back(t);
    });
    struct Ping : Message<Ping> {};
    w.registerScene("S", [](World&) {});
    w.loadSceneAdditive("S");
    w.bus().send<Ping>();
    w.instantiate(Template{"thing", [](GameObject&) {}});
    w.tick(0.016f);
    // The message and the instantiation are traced as they happen, while the load requested before
    // them completes only in the tick, so its second line comes last.
    EXPECT_EQ(lines, (std::vector<std::string>{"scene load requested S", "message Ping",
                                               "instantiate thing", "scene load completed S"}));
}

// A component whose onDestroy makes another of its kind, and, when asked,
// destroys that one at once: an endless chain of destructions, which the
// world works through in bounded rounds, saying so when it stops short.
struct Regrows : Component {
    // All generations share the caller's flag through the pointer, so clearing it once ends the
    // chain at whichever component is destroyed next.
    explicit Regrows(bool& on, bool destroyAgain) : on(&on), destroyAgain(destroyAgain) {}
    void onDestroy() override {
        if (!*on) return;
        GameObject& next = world().createObject("regrown");
        next.addComponent<Regrows>(*on, destroyAgain);
        // Asking from inside onDestroy gives the destruction under way another round of work.
        // Without it the successor stays until something else destroys it, such as the world's
        // teardown.
        if (destroyAgain) next.destroy();
    }
    bool* on;
    bool destroyAgain;
};

TEST(Lifecycle, EndlessDestructionChainsStopAtTheirCapsAndSaySo) {
    std::vector<std::string> warnings; // outlives the worlds
    auto keepWarnings = [&](World& w) {
        w.log().addSink([&](LogLevel level, const std::string& text) {
            if (level == LogLevel::Warning) warnings.push_back(text);
        });
    };
    bool regrow = true;
    {
        // At the end of a frame: the rest waits for the next frame's end.
        World w;
        keepWarnings(w);
        w.createObject("first").addComponent<Regrows>(regrow, true);
        w.tick(1.0f / 60);
        ASSERT_TRUE(warnings.empty());
        // Each destroyed component leaves one successor already asked to go, so a single tick uses
        // up all 64 rounds and one object remains.
        w.rootObjects().front()->destroy();
        w.tick(1.0f / 60);
        ASSERT_EQ(warnings.size(), 1u);
        EXPECT_NE(warnings[0].find("after 64 rounds"), std::string::npos) << warnings[0];
        EXPECT_EQ(w.rootObjects().size(), 1u); // the latest, still asked to go
        // The remaining object now goes without making another, so the next tick empties the world
        // and adds no second warning.
        regrow = false;
        w.tick(1.0f / 60);
        EXPECT_TRUE(w.rootObjects().empty());
        EXPECT_EQ(warnings.size(), 1u);
        EXPECT_TRUE(w.validate().empty());
    }
    warnings.clear();
    // Must be set again before this world is torn down, or the first onDestroy would return early
    // and no chain would form.
    regrow = true;
    {
        // At the world's end: what is still made after the last round goes
        // without its moments, and the world says so.
        World w;
        keepWarnings(w);
        // With false the successors don't ask to go themselves; teardown destroys whatever is
        // left, and each round finds the one made by the round before.
        w.createObject("first").addComponent<Regrows>(regrow, false);
        w.tick(1.0f / 60);
    }
    // Checked after the block closes, because the warning is given while the world is being
    // destroyed.
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("after 8 rounds"), std::string::npos) << warnings[0];
}
