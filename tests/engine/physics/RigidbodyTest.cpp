/*
 * Checks how a rigid body moves, rests, takes forces and enters or leaves the simulation, as seen
 * through its transform, its velocity and the counters of the physics world. The tests build their
 * own worlds, change bodies between ticks and read results after later ticks, since a tick is what
 * carries a change into the simulation and the new pose back out. Expected values come from
 * hand-worked motion at 60 steps a second, with tolerances sized to the integration or contact
 * error.
 */
#include "PhysicsTestScene.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace physics_test;

TEST(Rigidbody, FallingBoxFollowsGravityAndDrivesItsTransform) {
    World w;
    Rigidbody& rb = box(w, "box", Vec3(0, 100, 0));
    run(w, 1.0f);
    // Semi-implicit Euler over 60 steps: 0.5 g t² within a step's worth.
    float fallen = 100.0f - rb.transform().position().y;
    // Speed is raised before position, so the fall is g/3600 * (1 + 2 + ... + 60) = 4.987, about
    // 0.08 more than the exact 4.905. The tolerance of 0.2 covers that.
    EXPECT_NEAR(fallen, 0.5f * 9.81f, 0.2f);
    EXPECT_NEAR(rb.velocity().y, -9.81f, 0.01f);
    // One step for each tick of kStep: a second step in some tick, or a skipped one, would show
    // here even if the fall stayed within its tolerance.
    EXPECT_EQ(w.system<PhysicsWorld>().stepCount(), 60u);
}

TEST(Rigidbody, BoxComesToRestOnTheGround) {
    World w;
    ground(w);
    Rigidbody& rb = box(w, "box", Vec3(0, 3, 0));
    run(w, 3.0f);
    // The box is one unit high and position is its centre, so resting on the plane at y = 0 leaves
    // it at 0.5.
    EXPECT_NEAR(rb.transform().position().y, 0.5f, 0.05f);
    EXPECT_LT(glm::length(rb.velocity()), 0.05f);
}

TEST(Rigidbody, TimeScaleZeroStopsEverything) {
    World w;
    Rigidbody& rb = box(w, "box", Vec3(0, 10, 0));
    run(w, 0.5f);
    Vec3 p = rb.transform().position();
    // Taken before the scale drops to zero, so the last check proves that no step ran at all, not
    // just that the steps had no visible effect.
    uint64_t steps = w.system<PhysicsWorld>().stepCount();
    w.setTimeScale(0);
    run(w, 1.0f);
    EXPECT_EQ(rb.transform().position(), p);
    EXPECT_EQ(w.system<PhysicsWorld>().stepCount(), steps);
}

TEST(Rigidbody, LocksGravityAndKinematicHoldTheBody) {
    World w;
    Rigidbody& lockedY = box(w, "lockedY", Vec3(0, 10, 0));
    lockedY.setConstraints(RigidbodyConstraints::FreezePositionY);
    // The upward 5 and gravity both act on the frozen axis and must both be lost, while the 1
    // along x carries the body one unit in the second.
    lockedY.setVelocity(Vec3(1, 5, 0));
    Rigidbody& floating = box(w, "floating", Vec3(5, 10, 0));
    floating.setUseGravity(false);
    Rigidbody& kinematic = box(w, "kinematic", Vec3(10, 10, 0));
    kinematic.setKinematic(true);
    // A kinematic body ignores forces, so this push must leave it exactly where it was placed.
    kinematic.addForce(Vec3(0, 100, 0));
    run(w, 1.0f);
    EXPECT_FLOAT_EQ(lockedY.transform().position().y, 10.0f);
    EXPECT_NEAR(lockedY.transform().position().x, 1.0f, 0.02f) << "free axes still move";
    EXPECT_EQ(floating.transform().position(), Vec3(5, 10, 0));
    EXPECT_EQ(kinematic.transform().position(), Vec3(10, 10, 0));
}

TEST(Rigidbody, GravityScaleSetsThePullAndSurvivesKinematicAndGravitySwitches) {
    // Each body falls from rest for one second next to one at the world's pull.
    struct Case {
        const char* name;
        float scale;
        bool switchKinematic; // made kinematic and dynamic again before the fall
        bool switchGravity;   // gravity off and on again before the fall
        float expectedRatio;  // its fall over the plain body's
    };
    const Case cases[] = {
        {"twice", 2.0f, false, false, 2.0f},
        {"none", 0.0f, false, false, 0.0f},
        {"half, after a kinematic spell", 0.5f, true, false, 0.5f},
        {"three times, after gravity off and on", 3.0f, false, true, 3.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        World w;
        Rigidbody& plain = box(w, "plain", Vec3(0, 100, 0));
        Rigidbody& scaled = box(w, "scaled", Vec3(5, 100, 0));
        scaled.setGravityScale(c.scale);
        // The first short run puts both bodies in the simulation with the scale already set; the
        // second lets a switch be stepped before it is undone. Without these runs the switches
        // could cancel out before the simulation saw them.
        run(w, 0.1f);
        if (c.switchKinematic) scaled.setKinematic(true);
        if (c.switchGravity) scaled.setUseGravity(false);
        run(w, 0.1f);
        // Called for every case; for one that switched nothing, these two only set what already
        // holds.
        scaled.setKinematic(false);
        scaled.setUseGravity(true);
        // Both bodies go back to the same height at rest, which wipes out whatever they did in the
        // first 0.2 s. Only the fall that follows is compared.
        plain.teleport(Vec3(0, 100, 0), Quat(1, 0, 0, 0));
        plain.setVelocity(Vec3(0));
        scaled.teleport(Vec3(5, 100, 0), Quat(1, 0, 0, 0));
        scaled.setVelocity(Vec3(0));
        run(w, 1.0f);
        EXPECT_FLOAT_EQ(scaled.gravityScale(), c.scale);
        float plainFall = 100.0f - plain.transform().position().y;
        float scaledFall = 100.0f - scaled.transform().position().y;
        // Measured against the plain body rather than a formula, so the integration error cancels
        // out. The plain fall is near 5, which makes the tolerance about 0.005, also for the body
        // with no pull.
        EXPECT_NEAR(scaledFall, c.expectedRatio * plainFall, 1e-3f * plainFall);
    }
}

TEST(Rigidbody, ForceModes) {
    // One step of each mode on a 2 kg body without gravity.
    struct Case {
        ForceMode mode;
        // Change of speed along x for a push of 6. Force divides by the mass and multiplies by the
        // step (0.05), Acceleration skips the mass (0.1), Impulse skips the step (3), and
        // VelocityChange skips both (6).
        float expectedDv;
    } cases[] = {
        {ForceMode::Force, 6.0f / 2.0f * kStep},
        {ForceMode::Acceleration, 6.0f * kStep},
        {ForceMode::Impulse, 6.0f / 2.0f},
        {ForceMode::VelocityChange, 6.0f},
    };
    for (const Case& c : cases) {
        World w;
        Rigidbody& rb = box(w, "b", Vec3(0));
        rb.setMass(2.0f);
        rb.setUseGravity(false);
        rb.addForce(Vec3(6, 0, 0), c.mode);
        w.tick(kStep);
        EXPECT_NEAR(rb.velocity().x, c.expectedDv, 1e-4f) << static_cast<int>(c.mode);
        w.tick(kStep);
        EXPECT_NEAR(rb.velocity().x, c.expectedDv, 1e-4f) << "a force acts for one step only";
    }
}

TEST(Rigidbody, RelativeTorqueTurnsAboutTheBodysOwnAxis) {
    World w;
    Rigidbody& rb = box(w, "b", Vec3(0));
    rb.setUseGravity(false);
    // With drag left on, the spin would already have dropped below 1 when it is read after the
    // step.
    rb.setAngularDrag(0);
    rb.transform().setEulerAngles(Vec3(0, 90, 0)); // own +X is world -Z
    rb.addRelativeTorque(Vec3(1, 0, 0), ForceMode::VelocityChange);
    w.tick(kStep);
    Vec3 wv = rb.angularVelocity();
    EXPECT_NEAR(wv.z, -1.0f, 1e-4f);
    EXPECT_NEAR(wv.x, 0.0f, 1e-4f);
}

TEST(Rigidbody, MassChangeKeepsTheBodyMoving) {
    World w;
    Rigidbody& rb = box(w, "b", Vec3(0, 50, 0));
    run(w, 0.5f);
    Vec3 v = rb.velocity();
    rb.setMass(0.3f);
    rb.setMass(0.0f); // raised to the smallest mass, never invalid
    rb.setMass(0.1f);
    run(w, 0.5f);
    EXPECT_TRUE(math::isFinite(rb.transform().position()));
    // Gravity's pull does not depend on mass, so 30 more steps add 4.905 downwards whatever the
    // mass. A mass change that reset the velocity would leave the body at -4.905 instead of about
    // -9.81.
    EXPECT_NEAR(rb.velocity().y, v.y - 9.81f * 0.5f, 0.05f);
}

TEST(Rigidbody, MovingTheTransformTeleportsADynamicBodyAndKeepsItsVelocity) {
    World w;
    Rigidbody& rb = box(w, "b", Vec3(0, 10, 0));
    rb.setUseGravity(false);
    rb.setVelocity(Vec3(1, 0, 0));
    run(w, 0.5f);
    // A write to the transform between ticks is taken as a jump at the next tick. The body then
    // moves on with its old velocity, so x ends at 0 + 1/60.
    rb.transform().setPosition(Vec3(0, 20, 0));
    w.tick(kStep);
    EXPECT_NEAR(rb.transform().position().y, 20.0f, 1e-5f);
    EXPECT_NEAR(rb.transform().position().x, kStep, 1e-5f);
    rb.teleport(Vec3(5, 5, 5), math::identity());
    w.tick(kStep);
    EXPECT_NEAR(rb.transform().position().x, 5.0f + kStep, 1e-5f);
    EXPECT_NEAR(rb.velocity().x, 1.0f, 1e-5f);
}

TEST(Rigidbody, KinematicBodyJumpsWithItsTransformOrMovesAndPushes) {
    World w;
    Rigidbody& pusher = box(w, "pusher", Vec3(-2, 0.5f, 0));
    pusher.setKinematic(true);
    Rigidbody& ball = box(w, "ball", Vec3(0, 0.5f, 0));
    ball.setUseGravity(false);
    for (int i = 1; i <= 60; ++i) {
        // The target advances 2/60 a tick, which over a step of 1/60 s makes the body move at 2
        // units a second and end at x = 0.
        pusher.movePosition(Vec3(-2.0f + 2.0f * static_cast<float>(i) / 60.0f, 0.5f, 0));
        w.tick(kStep);
    }
    EXPECT_NEAR(pusher.transform().position().x, 0.0f, 1e-5f);
    EXPECT_NEAR(pusher.velocity().x, 2.0f, 1e-3f);
    // The pusher's front face ends at x = 0.5 and the other box is half a unit deep, so its centre
    // should be near 1. The bound of 0.9 leaves room for contact overlap.
    EXPECT_GT(ball.transform().position().x, 0.9f) << "the moving kinematic body shoved it";

    pusher.transform().setPosition(Vec3(-5, 0.5f, 0));
    w.tick(kStep);
    EXPECT_EQ(pusher.transform().position(), Vec3(-5, 0.5f, 0));
    EXPECT_EQ(pusher.velocity(), Vec3(0)) << "a jump gives no speed";
}

TEST(Rigidbody, ParkedBodiesLeaveTheSimulationAndComeBack) {
    World w;
    PhysicsWorld& physics = w.system<PhysicsWorld>();
    Rigidbody& rb = box(w, "b", Vec3(0, 10, 0));
    run(w, 0.5f);
    EXPECT_EQ(physics.simulatedBodyCount(), 1);
    // Kinematic, without gravity and frozen on all axes, the body has nothing left to simulate.
    // The next tick takes it out, and the counter shows it.
    rb.setKinematic(true);
    rb.setUseGravity(false);
    rb.setConstraints(RigidbodyConstraints::FreezeAll);
    w.tick(kStep);
    EXPECT_TRUE(rb.isParked());
    EXPECT_FALSE(rb.isSimulated());
    EXPECT_EQ(physics.simulatedBodyCount(), 0);
    Vec3 held = rb.transform().position();
    run(w, 0.5f);
    EXPECT_EQ(rb.transform().position(), held);
    rb.setKinematic(false);
    rb.setUseGravity(true);
    rb.setConstraints(RigidbodyConstraints::None);
    w.tick(kStep);
    EXPECT_TRUE(rb.isSimulated());
    EXPECT_LT(rb.transform().position().y, held.y) << "released, it falls again from rest";
    // One step from rest gives about -0.16. The speed of nearly -4.9 it had before parking must
    // not come back.
    EXPECT_NEAR(rb.velocity().y, -9.81f * kStep, 1e-3f);
}

TEST(Rigidbody, DestroyingOrDeactivatingRemovesTheBody) {
    World w;
    PhysicsWorld& physics = w.system<PhysicsWorld>();
    Rigidbody& a = box(w, "a", Vec3(0, 10, 0));
    Rigidbody& b = box(w, "b", Vec3(3, 10, 0));
    w.tick(kStep);
    EXPECT_EQ(physics.bodyCount(), 2);
    a.gameObject().destroy();
    b.gameObject().setActive(false);
    // Counts are read after some ticks, so the test does not demand that either removal happens at
    // once.
    run(w, 0.1f);
    EXPECT_EQ(physics.bodyCount(), 0);
    b.gameObject().setActive(true);
    run(w, 0.1f);
    // Only b returns. The reference a belongs to a destroyed object by now and must not be used.
    EXPECT_EQ(physics.simulatedBodyCount(), 1);
}

TEST(Rigidbody, SpinIsCutToTheBodysLimitAboutTheSameAxis) {
    World w;
    struct Case {
        const char* what;
        float limit; // 0: the default
        Vec3 kick;   // a change of angular velocity, rad/s
        float spin;  // after a step
    } cases[] = {
        {"a thrown figure's tumble", 0, Vec3(600, -800, 0), Rigidbody::kDefaultMaxAngularVelocity},
        {"a spin under the limit", 0, Vec3(0, 3, 4), 5.0f},
        {"a body that may spin faster", 50, Vec3(0, 0, 100), 50.0f},
    };
    // The cases share one world, so each box goes 5 further along x, at 5, 10 and 15, and none
    // touches another.
    float x = 0;
    for (const Case& c : cases) {
        Rigidbody& rb = box(w, c.what, Vec3(x += 5, 10, 0));
        rb.setUseGravity(false);
        rb.setAngularDrag(0);
        if (c.limit > 0) rb.setMaxAngularVelocity(c.limit);
        rb.addTorque(c.kick, ForceMode::VelocityChange);
        // Rounds to a single frame, so the cut has to happen within the very first step.
        run(w, 1.0f / 60.0f);
        Vec3 spin = rb.angularVelocity();
        EXPECT_NEAR(glm::length(spin), c.spin, 1e-3f) << c.what;
        // The dot product of two unit vectors is 1 only when they point the same way. Cutting each
        // component on its own would turn (600, -800, 0) towards a diagonal and fail here.
        EXPECT_NEAR(glm::dot(glm::normalize(spin), glm::normalize(c.kick)), 1.0f, 1e-4f) << c.what;
    }
}
