// Islands that collide with nothing run in lanes of their own, stepped on
// several threads: the numbers must not depend on the thread count, and an
// island that touches anything that collides must stay in the main simulation.
#include "PhysicsTestScene.h"

#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace qv;
using namespace physics_test;

namespace {

constexpr int kQuiet = 2; // a layer that meets nothing

// A chain of `links` boxes hanging from a kinematic hook, each link held by the one above.
std::vector<Rigidbody*> chain(World& w, Vec3 hook, int links, int layer,
                              Rigidbody* holder = nullptr) {
    std::vector<Rigidbody*> out;
    Rigidbody* above = holder;
    if (!above) {
        above = &box(w, "hook", hook, Vec3(0.1f));
        above->setKinematic(true);
        above->setLayer(layer);
    }
    for (int i = 0; i < links; ++i) {
        // Sideways from the hook, so that the chain swings down.
        Rigidbody& link =
            box(w, "link", hook + Vec3(0.5f * float(i + 1), 0, 0), Vec3(0.5f, 0.1f, 0.1f));
        link.setLayer(layer);
        link.setMass(0.1f);
        auto& j = link.gameObject().addComponent<ConfigurableJoint>();
        j.setConnectedBody(above);
        j.setAnchor(Vec3(-0.25f, 0, 0));
        j.setConnectedAnchor(Vec3(i == 0 && !holder ? 0.0f : 0.25f, 0, 0));
        out.push_back(&link);
        above = &link;
    }
    return out;
}

struct ChainScene {
    World w;
    std::vector<Rigidbody*> bodies;
    Rigidbody* resting = nullptr; // on the ground, with a quiet chain hanging from it

    explicit ChainScene(int threads, bool directChains = false) {
        PhysicsWorld& physics = w.system<PhysicsWorld>();
        physics.setThreadCount(threads);
        physics.setDirectChainSolve(directChains);
        physics.setSubsteps(4);
        for (int other = 0; other < PhysicsWorld::kLayerCount; ++other)
            physics.setLayersCollide(kQuiet, other, false);
        ground(w);
        for (int c = 0; c < 20; ++c)
            for (Rigidbody* rb : chain(w, Vec3(float(c) * 3, 10, 0), 6, kQuiet))
                bodies.push_back(rb);
        resting = &box(w, "resting", Vec3(-5, 0.5f, 0));
        for (Rigidbody* rb : chain(w, Vec3(-5, 1, 0), 3, kQuiet, resting))
            bodies.push_back(rb);
        bodies.push_back(resting);
    }
    void run(int frames) {
        for (int i = 0; i < frames; ++i) {
            // A push on every third link, as a runner's weight would.
            for (size_t k = 0; k < bodies.size(); k += 3)
                bodies[k]->addForce(Vec3(0.3f, -0.5f, 0.1f));
            w.tick(kStep);
        }
    }
    std::vector<float> poses() const {
        std::vector<float> out;
        for (Rigidbody* rb : bodies) {
            Vec3 p = rb->transform().position();
            Quat q = rb->transform().rotation();
            out.insert(out.end(), {p.x, p.y, p.z, q.w, q.x, q.y, q.z});
        }
        return out;
    }
};

} // namespace

TEST(PhysicsLanes, TheSameNumbersOnOneThreadOrMany) {
    // Bullet's solver and the direct solve of chains.
    std::vector<float> byBullet;
    for (bool direct : {false, true}) {
        ChainScene one(1, direct), many(4, direct);
        one.run(90);
        many.run(90);
        EXPECT_GT(many.w.system<PhysicsWorld>().laneCount(), 1);
        std::vector<float> a = one.poses(), b = many.poses();
        ASSERT_EQ(a.size(), b.size());
        EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0) << direct;
        // The chains did move: a copy of the start pose would also match.
        EXPECT_LT(one.bodies[5]->transform().position().y, 9.5f)
            << direct << ": the first chain's end swung down";
        if (!direct)
            byBullet = a;
        else
            EXPECT_NE(std::memcmp(a.data(), byBullet.data(), a.size() * sizeof(float)), 0)
                << "the direct solve stepped the chains";
    }
}

TEST(PhysicsLanes, AQuietChainOnABodyThatCollidesStaysWithTheGround) {
    ChainScene s(4);
    s.run(60);
    EXPECT_NEAR(s.resting->transform().position().y, 0.5f, 0.05f) << "it rests on the ground";
}

// A lane whose moving bodies ask for their own passes and iterations is
// stepped exactly as a world with those settings would step it; the other
// lanes and the main simulation keep the world's.
TEST(PhysicsLanes, ABodyCanAskItsLaneForItsOwnPassesAndIterations) {
    struct Case {
        int passes, iterations;
    };
    for (Case c : {Case{1, 0}, Case{2, 3}, Case{0, 4}, Case{8, 0}}) {
        SCOPED_TRACE(testing::Message()
                     << c.passes << " passes, " << c.iterations << " iterations");
        ChainScene asked(1), world(1), alone(1);
        // The first chain asks for its own; so does a link of the chain on the
        // resting box, which stays in the main simulation and must not listen.
        for (size_t i = 0; i < 6; ++i) {
            asked.bodies[i]->setLanePasses(c.passes);
            asked.bodies[i]->setLaneIterations(c.iterations);
        }
        asked.bodies[asked.bodies.size() - 2]->setLanePasses(c.passes == 1 ? 2 : 1);
        // The same scene with the world set as the first chain asked.
        PhysicsWorld& p = alone.w.system<PhysicsWorld>();
        if (c.passes > 0) p.setSubsteps(c.passes);
        if (c.iterations > 0) p.setSolverIterations(c.iterations);
        asked.run(60);
        world.run(60);
        alone.run(60);
        std::vector<float> a = asked.poses(), w = world.poses(), o = alone.poses();
        const size_t chain = 6 * 7; // floats of the first chain
        EXPECT_EQ(std::memcmp(a.data(), o.data(), chain * sizeof(float)), 0)
            << "the first chain is stepped as it asked";
        EXPECT_NE(std::memcmp(a.data(), w.data(), chain * sizeof(float)), 0)
            << "and not as the world's";
        EXPECT_EQ(
            std::memcmp(a.data() + chain, w.data() + chain, (a.size() - chain) * sizeof(float)), 0)
            << "everything else is stepped as the world's";
    }
}

TEST(PhysicsLanes, ALaneTakesTheLargestAskedAndFollowsAChange) {
    ChainScene s(1), want(1);
    // Links of one chain asking for different counts: the chain takes the most.
    s.bodies[0]->setLanePasses(1);
    s.bodies[3]->setLanePasses(2);
    for (size_t i = 0; i < 6; ++i)
        want.bodies[i]->setLanePasses(2);
    s.run(30);
    want.run(30);
    // Asked for after the islands were placed: it takes effect in the next step.
    s.bodies[3]->setLanePasses(0);
    for (size_t i = 0; i < 6; ++i)
        want.bodies[i]->setLanePasses(i == 0 ? 1 : 0);
    s.run(30);
    want.run(30);
    std::vector<float> a = s.poses(), b = want.poses();
    EXPECT_EQ(std::memcmp(a.data(), b.data(), a.size() * sizeof(float)), 0);
}

TEST(PhysicsLanes, BodiesThatMeetNothingMoveWhereverTheyAreSimulated) {
    // Such bodies join the simulation only once their island is known: in a
    // lane when free, in the main one when held to the world or to a body
    // that collides.
    World w;
    PhysicsWorld& physics = w.system<PhysicsWorld>();
    for (int other = 0; other < PhysicsWorld::kLayerCount; ++other)
        physics.setLayersCollide(kQuiet, other, false);
    ground(w);
    Rigidbody& free = box(w, "free", Vec3(0, 5, 0));
    free.setLayer(kQuiet);
    Rigidbody& held = box(w, "held", Vec3(5, 5, 0), Vec3(0.5f, 0.1f, 0.1f));
    held.setLayer(kQuiet);
    auto& toWorld = held.gameObject().addComponent<ConfigurableJoint>();
    toWorld.setAnchor(Vec3(-0.25f, 0, 0));
    toWorld.setConnectedAnchor(Vec3(4.75f, 5, 0));
    Rigidbody& resting = box(w, "resting", Vec3(-5, 0.5f, 0));
    std::vector<Rigidbody*> hanging = chain(w, Vec3(-5, 1, 0), 3, kQuiet, &resting);
    for (int i = 0; i < 90; ++i)
        w.tick(kStep);
    EXPECT_EQ(physics.laneCount(), 1) << "only the free body has a lane";
    EXPECT_LT(free.transform().position().y, 0.0f) << "it fell through the ground it cannot meet";
    EXPECT_LT(held.transform().position().y, 4.9f) << "the held link swung down";
    EXPECT_NEAR(held.transform().position().x, 4.75f, 0.3f) << "about its pivot";
    EXPECT_LT(hanging.back()->transform().position().y, 0.8f) << "the chain on the box hangs";
    EXPECT_NEAR(resting.transform().position().y, 0.5f, 0.05f);
}
