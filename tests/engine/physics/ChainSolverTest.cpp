// The direct chain solver (PhysicsWorld::setDirectChainSolve): a chain of
// ball joints hung between two fixed hooks, as a cable is.
#include "PhysicsTestScene.h"

#include <cmath>
#include <cstring>
#include <gtest/gtest.h>
#include <vector>

using namespace qv;
using namespace physics_test;

namespace {

constexpr int kQuiet = 2; // a layer that meets nothing
constexpr int kLinks = 12;
constexpr float kSpan = 6.0f;
constexpr float kLink = 0.52f; // the chain is 4 % longer than the span
constexpr float kHookHeight = 10.0f;

void quietLayer(PhysicsWorld& physics) {
    for (int other = 0; other < PhysicsWorld::kLayerCount; ++other)
        physics.setLayersCollide(kQuiet, other, false);
}

Rigidbody& link(World& w, Vec3 at, float length = kLink) {
    Rigidbody& l = box(w, "link", at, Vec3(length, 0.05f, 0.05f));
    l.setLayer(kQuiet);
    l.setMass(0.2f);
    l.setDrag(0.9995f);
    l.setAngularDrag(0.99999f);
    l.setSettleDamping(true);
    return l;
}

ConfigurableJoint& hold(Rigidbody& body, Rigidbody* on, Vec3 anchor, Vec3 connectedAnchor) {
    auto& j = body.gameObject().addComponent<ConfigurableJoint>();
    j.setConnectedBody(on);
    j.setAnchor(anchor);
    j.setConnectedAnchor(connectedAnchor);
    return j;
}

struct HangingChain {
    World w;
    std::vector<Rigidbody*> links;
    std::vector<ConfigurableJoint*> joints;

    // across: every link laid across the line between the hooks (as a
    // cable's parts are laid), its joints far from its neighbours'.
    // farDrop: how much lower the far hook hangs.
    HangingChain(bool direct, bool across, int substeps = 2, float farDrop = 0.0f,
                 int count = kLinks, float length = kLink) {
        PhysicsWorld& physics = w.system<PhysicsWorld>();
        physics.setSubsteps(substeps);
        physics.setDirectChainSolve(direct);
        quietLayer(physics);
        Rigidbody& nearHook = box(w, "near", Vec3(0, kHookHeight, 0), Vec3(0.1f));
        Rigidbody& farHook = box(w, "far", Vec3(kSpan, kHookHeight - farDrop, 0), Vec3(0.1f));
        for (Rigidbody* h : {&nearHook, &farHook}) {
            h->setKinematic(true);
            h->setLayer(kQuiet);
        }
        Rigidbody* before = &nearHook;
        for (int i = 0; i < count; ++i) {
            Rigidbody& l =
                link(w, Vec3(kSpan / float(count) * (float(i) + 0.5f), kHookHeight, 0), length);
            if (across) l.transform().setRotation(math::euler(0, 0, 90));
            joints.push_back(
                &hold(l, before, Vec3(-length / 2, 0, 0), Vec3(i == 0 ? 0.0f : length / 2, 0, 0)));
            links.push_back(&l);
            before = &l;
        }
        joints.push_back(&hold(farHook, before, Vec3(0), Vec3(length / 2, 0, 0)));
    }
    float widestGap() const {
        float g = 0;
        for (const ConfigurableJoint* j : joints)
            g = std::max(g, glm::length(j->anchorWorld() - j->connectedAnchorWorld()));
        return g;
    }
    float speed() const {
        float s = 0;
        for (const Rigidbody* l : links)
            s += glm::length(l->velocity());
        return s;
    }
    float sag() const {
        float lowest = kHookHeight;
        for (const ConfigurableJoint* j : joints)
            lowest = std::min(lowest, j->anchorWorld().y);
        return kHookHeight - lowest;
    }
    bool finite() const {
        for (const Rigidbody* l : links)
            if (!math::isFinite(l->transform().position()) ||
                !math::isFinite(l->transform().rotation()))
                return false;
        return true;
    }
};

// The sag of a chain of length `length` hung between two points `span` apart
// at one height: the catenary a cosh(x / a) with 2 a sinh(span / 2a) = length.
float catenarySag(float span, float length) {
    double lo = 1e-3, hi = 1e3;
    for (int i = 0; i < 200; ++i) {
        double a = std::sqrt(lo * hi);
        if (2 * a * std::sinh(span / (2 * a)) > length)
            lo = a;
        else
            hi = a;
    }
    return static_cast<float>(lo * (std::cosh(span / (2 * lo)) - 1));
}

} // namespace

TEST(ChainSolver, AChainBetweenTwoHooksComesToRestInItsCatenaryWithItsJointsClosed) {
    HangingChain c(true, false);
    run(c.w, 4.0f);
    float expected = catenarySag(kSpan, kLinks * kLink);
    EXPECT_NEAR(c.sag(), expected, 0.03f * expected);
    EXPECT_LT(c.widestGap(), 1e-3f);
    EXPECT_LT(c.speed(), 0.05f) << "at rest";
    // Symmetric about the middle.
    Vec3 first = c.links.front()->transform().position();
    Vec3 last = c.links.back()->transform().position();
    EXPECT_NEAR(first.y, last.y, 1e-3f);
    EXPECT_NEAR(first.x, kSpan - last.x, 1e-3f);
}

TEST(ChainSolver, AStrongerPullOnTheLinksFallsFasterToTheSameRestShape) {
    // A chain that cannot stretch hangs in the same curve under any pull;
    // only how fast it falls there depends on it (about the square root).
    const float expected = catenarySag(kSpan, kLinks * kLink);
    struct Hang {
        int framesToNinetyPercent = 0; // of the rest sag, first reached
        float rest = 0;                // sag after four seconds
        float gap = 0;
    };
    auto hang = [expected](float scale) {
        HangingChain c(true, true);
        for (Rigidbody* l : c.links)
            l->setGravityScale(scale);
        Hang h;
        for (int frame = 1; frame <= 240; ++frame) {
            c.w.tick(kStep);
            if (h.framesToNinetyPercent == 0 && c.sag() >= 0.9f * expected)
                h.framesToNinetyPercent = frame;
        }
        h.rest = c.sag();
        h.gap = c.widestGap();
        return h;
    };
    Hang plain = hang(1.0f), strong = hang(4.0f);
    EXPECT_NEAR(plain.rest, expected, 0.03f * expected);
    EXPECT_NEAR(strong.rest, plain.rest, 0.02f * expected);
    EXPECT_LT(strong.gap, 1e-3f);
    ASSERT_GT(plain.framesToNinetyPercent, 0);
    EXPECT_GT(strong.framesToNinetyPercent, 0);
    EXPECT_LT(strong.framesToNinetyPercent, plain.framesToNinetyPercent * 2 / 3)
        << plain.framesToNinetyPercent << " " << strong.framesToNinetyPercent;
}

TEST(ChainSolver, ALandingKickLeavesTheJointsClosed) {
    for (int at : {0, 5, kLinks - 1}) {
        HangingChain c(true, false);
        run(c.w, 3.0f);
        Rigidbody& kicked = *c.links[static_cast<size_t>(at)];
        float restY = kicked.transform().position().y;
        float lowest = restY, widest = 0;
        kicked.setMass(0.3f);
        kicked.addForce(Vec3(0, -300, 0));
        for (int frame = 0; frame < 60; ++frame) {
            c.w.tick(kStep);
            ASSERT_TRUE(c.finite()) << "link " << at << " frame " << frame;
            widest = std::max(widest, c.widestGap());
            lowest = std::min(lowest, kicked.transform().position().y);
        }
        EXPECT_LT(widest, 1e-3f) << "link " << at;
        EXPECT_LT(lowest, restY - 0.05f) << "link " << at << ": the kick pressed it down";
    }
}

TEST(ChainSolver, AFrozenChainReleasedCarriesAWeightWithItsJointsClosed) {
    // As a cable is frozen at play start and released under the runner.
    HangingChain c(true, false);
    run(c.w, 3.0f);
    auto freeze = [&](bool on) {
        for (Rigidbody* l : c.links) {
            l->setKinematic(on);
            l->setUseGravity(!on);
            l->setConstraints(on ? RigidbodyConstraints::FreezeAll : RigidbodyConstraints::None);
        }
    };
    freeze(true);
    run(c.w, 0.5f);
    EXPECT_EQ(c.w.system<PhysicsWorld>().laneCount(), 0) << "a frozen chain costs nothing";
    freeze(false);
    Rigidbody& under = *c.links[4];
    float frozenY = under.transform().position().y;
    float widest = 0;
    under.setMass(0.3f);
    for (int frame = 0; frame < 60; ++frame) {
        under.addForce(Vec3(0, -0.75f, 0)); // the runner's weight, every frame
        c.w.tick(kStep);
        widest = std::max(widest, c.widestGap());
    }
    EXPECT_LT(widest, 1e-3f);
    EXPECT_LT(under.transform().position().y, frozenY - 0.005f) << "the weight pressed it down";
    EXPECT_LT(c.speed(), 0.1f) << "and it came to rest under it";
}

TEST(ChainSolver, ABadlyLaidChainPullsTogetherWithoutABurstOfSpeed) {
    HangingChain c(true, true);
    int closedAt = -1;
    for (int frame = 1; frame <= 30; ++frame) {
        c.w.tick(kStep);
        if (closedAt < 0 && c.widestGap() < 1e-3f) closedAt = frame;
        // Only gravity gives the links speed: none of them is faster than a fall from rest.
        float t = static_cast<float>(frame) * kStep;
        EXPECT_LE(c.speed(), kLinks * 9.81f * t) << "frame " << frame;
    }
    EXPECT_GT(closedAt, 0);
    EXPECT_LE(closedAt, 3) << "the joints closed within a few frames";
}

TEST(ChainSolver, ALongChainLaidAcrossTheLineIsClosedByItsFirstStepAndStaysClosed) {
    // As a cable's parts are laid: 30 links across the line between the
    // hooks, 1 % longer than the span, in the game's passes per step.
    for (float farDrop : {0.05f, 0.5f, -0.5f}) {
        HangingChain c(true, true, 6, farDrop, 30, kSpan / 30 * 1.01f);
        c.w.tick(kStep);
        EXPECT_LT(c.widestGap(), 1e-3f) << "far hook " << farDrop << " lower";
        float widest = 0;
        for (int frame = 0; frame < 60; ++frame) {
            c.w.tick(kStep);
            widest = std::max(widest, c.widestGap());
        }
        EXPECT_LT(widest, 1e-3f) << "far hook " << farDrop << " lower";
        EXPECT_TRUE(c.finite());
        EXPECT_GT(c.sag(), 0.1f) << "it fell from the line";
    }
}

TEST(ChainSolver, AnIslandThatIsNotAChainIsLeftToBullet) {
    // A hub on a hook with three links hanging from it: a tree, not a chain.
    auto poses = [](bool direct) {
        World w;
        PhysicsWorld& physics = w.system<PhysicsWorld>();
        physics.setSubsteps(2);
        physics.setDirectChainSolve(direct);
        quietLayer(physics);
        Rigidbody& hook = box(w, "hook", Vec3(0, kHookHeight, 0), Vec3(0.1f));
        hook.setKinematic(true);
        hook.setLayer(kQuiet);
        Rigidbody& hub = link(w, Vec3(kLink / 2, kHookHeight, 0));
        hold(hub, &hook, Vec3(-kLink / 2, 0, 0), Vec3(0));
        std::vector<Rigidbody*> bodies{&hub};
        for (float z : {-1.0f, 0.0f, 1.0f}) {
            Rigidbody& l = link(w, Vec3(kLink * 1.5f, kHookHeight, z * 0.3f));
            hold(l, &hub, Vec3(-kLink / 2, 0, 0), Vec3(kLink / 2, 0, 0));
            bodies.push_back(&l);
        }
        run(w, 1.0f);
        std::vector<float> out;
        for (Rigidbody* rb : bodies) {
            Vec3 p = rb->transform().position();
            out.insert(out.end(), {p.x, p.y, p.z});
        }
        return out;
    };
    std::vector<float> bullet = poses(false), direct = poses(true);
    ASSERT_EQ(bullet.size(), direct.size());
    EXPECT_EQ(std::memcmp(bullet.data(), direct.data(), bullet.size() * sizeof(float)), 0);
    EXPECT_LT(bullet[1], kHookHeight - 0.1f) << "it swung down";
}
