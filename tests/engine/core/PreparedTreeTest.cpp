#include "MomentProbe.h"

#include "engine/core/Scene.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qv;

using core_test::Events;
using core_test::Probe;

namespace {

// A root with a probe and two children, one of them switched off while built.
Template tree(Events& log) {
    return Template{"tree", [&log](GameObject& root) {
                        root.addComponent<Probe>(log, "root");
                        GameObject& a = root.createChild("a");
                        a.addComponent<Probe>(log, "a");
                        GameObject& b = root.createChild("b");
                        b.addComponent<Probe>(log, "b");
                        b.setActive(false);
                    }};
}

struct Traced {
    Traced() {
        world.log().setTraceEnabled(true);
        world.log().addSink([this](LogLevel l, const std::string& t) {
            if (l == LogLevel::Trace) log.push_back("trace " + t);
        });
    }
    Events log; // outlives the world, which tells probes of its teardown
    World world;
};

} // namespace

// The same moments, traces, update order, names and pose, whether the tree
// is built on the spot or built ahead and taken in at that moment; what was
// made in between comes first in either case.
TEST(PreparedTree, TakenInItIsTheTreeInstantiateWouldHaveBuilt) {
    Traced direct, ahead;
    direct.world.createObject("before").addComponent<Probe>(direct.log, "x");
    GameObject& d = direct.world.instantiate(tree(direct.log), Vec3(1, 2, 3));

    PreparedTree prepared = ahead.world.prepare(tree(ahead.log));
    ahead.world.createObject("before").addComponent<Probe>(ahead.log, "x");
    GameObject& p = ahead.world.instantiate(std::move(prepared), Vec3(1, 2, 3));
    EXPECT_FALSE(prepared.ready());

    for (Traced* t : {&direct, &ahead})
        t->world.tick(1.0f / 60);
    EXPECT_EQ(ahead.log, direct.log);
    EXPECT_EQ(ahead.log,
              (Events{"x.awake", "x.enable", "trace instantiate tree", "root.awake", "root.enable",
                      "a.awake", "a.enable", "x.start", "root.start", "a.start", "x.update",
                      "root.update", "a.update", "x.late", "root.late", "a.late"}));
    EXPECT_EQ(p.transform().position(), d.transform().position());
    EXPECT_EQ(p.transform().childCount(), 2);
    EXPECT_EQ(p.transform().child(1)->gameObject().name(), "b");
    ASSERT_NE(p.scene(), nullptr);
    EXPECT_EQ(p.scene()->name(), d.scene()->name());
    EXPECT_EQ(p.transform().child(0)->gameObject().scene(), p.scene());
    EXPECT_EQ(ahead.world.objectCount(), direct.world.objectCount());
    EXPECT_EQ(ahead.world.componentCount(), direct.world.componentCount());
    EXPECT_EQ(ahead.world.findObjectsOfType<Probe>().size(), 3u);

    // Switched on later, the inactive child wakes as in a tree built on the spot.
    p.transform().child(1)->gameObject().setActive(true);
    EXPECT_EQ(ahead.log.back(), "b.enable");
}

TEST(PreparedTree, UntilTakenInTheWorldKnowsNothingOfIt) {
    Events log;
    World w;
    w.log().setTraceEnabled(true);
    int traces = 0;
    w.log().addSink([&](LogLevel l, const std::string&) { traces += l == LogLevel::Trace; });
    PreparedTree prepared = w.prepare(tree(log));
    EXPECT_TRUE(prepared.ready());
    w.tick(1.0f / 60);
    EXPECT_TRUE(log.empty());
    EXPECT_EQ(traces, 0);
    EXPECT_EQ(w.objectCount(), 0u);
    EXPECT_EQ(w.componentCount(), 0u);
    EXPECT_EQ(w.findObjectOfType<Probe>(), nullptr);
    EXPECT_TRUE(w.rootObjects().empty());
}

TEST(PreparedTree, ATreeNeverTakenInGoesWithoutATrace) {
    Events log;
    World w;
    Ref<GameObject> child;
    {
        Template t = tree(log);
        Template watched{"watched", [&](GameObject& root) {
                             t.build(root);
                             child = &root.transform().child(0)->gameObject();
                         }};
        PreparedTree prepared = w.prepare(watched);
        EXPECT_TRUE(child.alive());
        PreparedTree moved = std::move(prepared);
        EXPECT_TRUE(child.alive()) << "moving the tree keeps it";
    }
    EXPECT_FALSE(child.alive());
    EXPECT_TRUE(log.empty()) << "never woken, so never told it goes";
    w.tick(1.0f / 60);
    EXPECT_EQ(w.objectCount(), 0u);
}
