#include "engine/core/World.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qv;

namespace {

using Names = std::vector<std::string>;

struct Shape : Component {
    explicit Shape(std::string n = "") : name(std::move(n)) {}
    std::string name;
};
struct Round : Shape {
    using Shape::Shape;
};
struct Plain : Component {};

template <class T> Names namesOf(const World& w) {
    Names out;
    for (T* t : w.findObjectsOfType<T>())
        out.push_back(t->name);
    return out;
}

// Logs its frame moments; the update may come from a base class.
struct Ticker : Component {
    explicit Ticker(Names& l, std::string t) : log(&l), tag(std::move(t)) {}
    void update() override { log->push_back(tag + ".update"); }
    Names* log;
    std::string tag;
};
struct InheritsUpdate : Ticker {
    using Ticker::Ticker;
};
struct LateOnly : Component {
    explicit LateOnly(Names& l) : log(&l) {}
    void lateUpdate() override { log->push_back("late"); }
    Names* log;
};

} // namespace

// The lists are made on the first query; everything after must show in the
// next one: new components, destroyed ones (with their memory gone),
// deactivated objects, and subclasses under their base type.
TEST(ComponentRegistry, FindsFollowCreationDestructionAndActivation) {
    World w;
    GameObject& a = w.createObject("a");
    a.addComponent<Shape>("a");
    a.addComponent<Plain>();
    EXPECT_EQ(namesOf<Shape>(w), (Names{"a"}));
    EXPECT_TRUE(namesOf<Round>(w).empty());

    GameObject& b = w.createObject("b");
    GameObject& bChild = b.createChild("b.child");
    bChild.addComponent<Round>("b.round");
    Shape& lone = w.createObject("c").addComponent<Shape>("c");
    EXPECT_EQ(namesOf<Shape>(w), (Names{"a", "b.round", "c"}));
    EXPECT_EQ(namesOf<Round>(w), (Names{"b.round"}));

    b.setActive(false);
    EXPECT_EQ(namesOf<Shape>(w), (Names{"a", "c"}));
    b.setActive(true);
    EXPECT_EQ(w.findObjectOfType<Round>()->name, "b.round");

    // Going: skipped at once, gone from the lists once the frame ends.
    b.destroy();
    lone.destroy();
    EXPECT_EQ(namesOf<Shape>(w), (Names{"a"}));
    w.tick(0.016f);
    EXPECT_EQ(namesOf<Shape>(w), (Names{"a"}));
    EXPECT_EQ(w.findObjectOfType<Round>(), nullptr);

    w.createObject("d").addComponent<Round>("d");
    EXPECT_EQ(namesOf<Shape>(w), (Names{"a", "d"}));
    EXPECT_EQ(namesOf<Round>(w), (Names{"d"}));
}

// Only components with per-frame work are visited, yet every one that has
// it is: through a base class, late-only, made or destroyed mid-frame.
TEST(ComponentRegistry, FrameReachesEveryComponentWithPerFrameWork) {
    Names log;
    World w;
    struct Spawner : Component {
        explicit Spawner(Names& l) : log(&l) {}
        void update() override {
            if (made) return;
            made = true;
            world().createObject("late").addComponent<Ticker>(*log, "late");
            victim->destroy();
        }
        Names* log;
        Component* victim = nullptr;
        bool made = false;
    };
    GameObject& g = w.createObject("g");
    Spawner& spawner = g.addComponent<Spawner>(log);
    g.addComponent<Plain>();
    g.addComponent<InheritsUpdate>(log, "inherited");
    spawner.victim = &w.createObject("victim").addComponent<Ticker>(log, "victim");
    w.createObject("l").addComponent<LateOnly>(log);

    w.tick(0.016f);
    EXPECT_EQ(log, (Names{"inherited.update", "late"}));
    log.clear();
    w.tick(0.016f);
    EXPECT_EQ(log, (Names{"inherited.update", "late.update", "late"}));
}

// The frame step walks only components that can run, but an object switched
// on or off by an update on the way must fare as in a walk over every
// component: one later in creation order runs in this very frame (if it has
// started before), an earlier one from the next frame, one switched off not at all.
TEST(ComponentRegistry, ObjectsSwitchedDuringTheFrameStepRunByCreationOrder) {
    Names log;
    World w;
    struct Switcher : Component {
        void update() override {
            if (++frame != 2) return;
            for (GameObject* g : on)
                g->setActive(true);
            off->setActive(false);
        }
        int frame = 0;
        std::vector<GameObject*> on;
        GameObject* off = nullptr;
    };
    GameObject& before = w.createObject("before");
    before.addComponent<Ticker>(log, "before");
    Switcher& s = w.createObject("switcher").addComponent<Switcher>();
    GameObject& after = w.createObject("after");
    after.addComponent<Ticker>(log, "after");
    GameObject& stays = w.createObject("stays");
    stays.addComponent<Ticker>(log, "stays");
    GameObject& fresh = w.createObject("fresh");
    fresh.setActive(false);
    fresh.addComponent<Ticker>(log, "fresh"); // never started yet
    GameObject& lateOne = w.createObject("lateOne");
    lateOne.addComponent<LateOnly>(log);
    s.on = {&before, &after, &fresh, &lateOne};
    s.off = &stays;

    w.tick(0.016f); // all start; then switched off before frame 2
    before.setActive(false);
    after.setActive(false);
    lateOne.setActive(false);
    log.clear();
    w.tick(0.016f);
    EXPECT_EQ(log, (Names{"after.update", "late"}));
    log.clear();
    w.tick(0.016f);
    EXPECT_EQ(log, (Names{"before.update", "after.update", "fresh.update", "late"}));
}
