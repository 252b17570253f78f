/*
 * Hangs bodies from joints and checks that the two anchor points stay together while the bodies
 * swing, are moved by code, or are parked and released. An anchor is given in the space of the
 * joint's own body and the connected anchor in that of the other body, or in world space when
 * there is none. Most tests choose positions where the anchors already meet, so that a later gap
 * or shift comes from the simulation.
 */
#include "PhysicsTestScene.h"

#include <cmath>
#include <gtest/gtest.h>

using namespace qv;
using namespace physics_test;

namespace {

// How far the joint is pulled apart, in world units; 0 when it holds perfectly.
float gap(const ConfigurableJoint& j) {
    return glm::length(j.anchorWorld() - j.connectedAnchorWorld());
}

} // namespace

TEST(Joint, PendulumOfTwoBodiesKeepsItsLengthAndSwings) {
    World w;
    Rigidbody& pivot = box(w, "pivot", Vec3(0, 10, 0), Vec3(0.2f));
    pivot.setKinematic(true);
    // A rod, 2 long, hung by its end: horizontal at the start.
    Rigidbody& bob = box(w, "bob", Vec3(1, 10, 0), Vec3(2, 0.2f, 0.2f));
    ConfigurableJoint& j = bob.gameObject().addComponent<ConfigurableJoint>();
    j.setConnectedBody(&pivot);
    j.setAnchor(Vec3(-1, 0, 0)); // the pivot, seen from the rod
    float lowest = 10.0f;
    float maxGap = 0;
    for (int i = 0; i < 120; ++i) {
        w.tick(kStep);
        lowest = std::min(lowest, bob.transform().position().y);
        // Measured after each step, since a joint may open during the fast part of the swing and
        // be closed again at the end.
        maxGap = std::max(maxGap, gap(j));
    }
    EXPECT_TRUE(j.isSimulated());
    // The rod's centre is 1 from its hung end, so the lowest point is 10 - 1 = 9. Staying higher
    // would mean lost swing, going lower a stretched joint.
    EXPECT_NEAR(lowest, 9.0f, 0.02f)
        << "it swings through the bottom, its centre 1 below the pivot";
    EXPECT_LT(maxGap, 0.02f);
    float r = glm::length(bob.transform().position() - pivot.transform().position());
    EXPECT_NEAR(r, 1.0f, 0.02f);
}

TEST(Joint, AnchorsScaleWithTheirObjects) {
    World w;
    Rigidbody& top = box(w, "top", Vec3(0, 10, 0), Vec3(0.2f));
    top.setKinematic(true);
    top.transform().setLocalScale(Vec3(2));
    Rigidbody& hang = box(w, "hang", Vec3(0, 8, 0), Vec3(0.2f));
    hang.transform().setLocalScale(Vec3(0.5f));
    ConfigurableJoint& j = hang.gameObject().addComponent<ConfigurableJoint>();
    j.setConnectedBody(&top);
    // Both anchors meet at y = 9: 8 + 2 * 0.5 from below and 10 - 0.5 * 2 from above. If either
    // scale were ignored, the body would be pulled away from 8.
    j.setAnchor(Vec3(0, 2, 0));              // 1 unit above, at scale 0.5
    j.setConnectedAnchor(Vec3(0, -0.5f, 0)); // 1 unit below, at scale 2
    run(w, 2.0f);
    EXPECT_NEAR(hang.transform().position().y, 8.0f, 0.02f);
    EXPECT_LT(gap(j), 0.01f);
}

TEST(Joint, AnchorChangeAfterCreationMovesTheHangingBody) {
    World w;
    Rigidbody& top = box(w, "top", Vec3(0, 10, 0), Vec3(0.2f));
    top.setKinematic(true);
    Rigidbody& hang = box(w, "hang", Vec3(0, 9, 0), Vec3(0.2f));
    hang.setDrag(0.9f);
    ConfigurableJoint& j = hang.gameObject().addComponent<ConfigurableJoint>();
    j.setConnectedBody(&top);
    j.setAnchor(Vec3(0, 1, 0));
    run(w, 1.0f);
    EXPECT_NEAR(hang.transform().position().y, 9.0f, 0.02f);
    // The joint is already being simulated, so the new anchor has to reach the running constraint.
    // The point 3 above the centre must come to y = 10, which lowers the body to 7.
    j.setAnchor(Vec3(0, 3, 0));
    run(w, 3.0f);
    EXPECT_NEAR(hang.transform().position().y, 7.0f, 0.05f);
    EXPECT_LT(gap(j), 0.02f);
}

TEST(Joint, JointWithoutConnectedBodyHoldsToTheWorld) {
    World w;
    Rigidbody& hang = box(w, "hang", Vec3(0, 5, 0), Vec3(0.2f));
    ConfigurableJoint& j = hang.gameObject().addComponent<ConfigurableJoint>();
    j.setAnchor(Vec3(0, 1, 0));
    // A world position here, as no body is connected: 5 + 1 = 6, so the body starts where it
    // should stay.
    j.setConnectedAnchor(Vec3(0, 6, 0));
    run(w, 1.0f);
    EXPECT_NEAR(hang.transform().position().y, 5.0f, 0.02f);
}

TEST(Joint, LimitedAngularAxisStopsTheSwing) {
    World w;
    Rigidbody& top = box(w, "top", Vec3(0, 10, 0), Vec3(0.2f));
    top.setKinematic(true);
    Rigidbody& arm = box(w, "arm", Vec3(0, 9, 0), Vec3(0.2f, 2, 0.2f));
    ConfigurableJoint& j = arm.gameObject().addComponent<ConfigurableJoint>();
    j.setConnectedBody(&top);
    j.setAnchor(Vec3(0, 1, 0));
    ConfigurableJoint::Motion m;
    m.angularX = JointMotion::Locked;
    m.angularY = JointMotion::Locked;
    m.angularZ = JointMotion::Limited;
    m.angularZLimit = 20.0f;
    // Fields of Motion that are not set above keep their defaults.
    j.setMotion(m);
    arm.setAngularVelocity(Vec3(0, 0, 20));
    float maxAngle = 0;
    for (int i = 0; i < 60; ++i) {
        w.tick(kStep);
        Vec3 down = arm.transform().rotation() * Vec3(0, -1, 0);
        // The y of the turned down vector is minus the cosine of the tilt, so this is the angle
        // from hanging straight, without a sign. The clamp matters because rounding can push the
        // value just past 1, where acos gives NaN.
        maxAngle = std::max(maxAngle, std::acos(std::clamp(-down.y, -1.0f, 1.0f)) * kRad2Deg);
    }
    EXPECT_LT(maxAngle, 30.0f);
    // The bounds lie on both sides of the 20 degree limit: the upper one allows some overshoot,
    // and this one shows that the arm did swing instead of being locked.
    EXPECT_GT(maxAngle, 10.0f);
}

TEST(Joint, DynamicChildUnderAMovingKinematicParent) {
    // A limb under an animated body: the parent moves by code, the child
    // hangs from it by a joint and is written back under the parent.
    World w;
    Rigidbody& body = box(w, "body", Vec3(0, 10, 0), Vec3(0.5f));
    body.setKinematic(true);
    GameObject& mid = w.createObject("mid", &body.transform()); // a plain bone in between
    Rigidbody& limb = box(w, "limb", Vec3(0, 9, 0), Vec3(0.2f, 2, 0.2f), &mid.transform());
    limb.setDrag(0.5f);
    ConfigurableJoint& j = limb.gameObject().addComponent<ConfigurableJoint>();
    j.setConnectedBody(&body);
    j.setAnchor(Vec3(0, 1, 0));
    for (int i = 0; i < 180; ++i) {
        // Moving the parent also carries the limb's transform along through the hierarchy, while
        // the simulation places the limb by its joint; the two must not add up.
        body.transform().setPosition(Vec3(0.02f * static_cast<float>(i), 10, 0));
        w.tick(kStep);
    }
    EXPECT_EQ(limb.transform().parent(), &mid.transform());
    Vec3 rel = limb.transform().position() - body.transform().position();
    EXPECT_NEAR(glm::length(rel), 1.0f, 0.03f);
    // With a length of 1, this allows a lean of about 25 degrees.
    EXPECT_LT(rel.y, -0.9f) << "it trails below the moving body";
    EXPECT_LT(gap(j), 0.03f);
}

TEST(Joint, ParkingEitherBodyDropsTheJointAndReleasingRestoresIt) {
    World w;
    PhysicsWorld& physics = w.system<PhysicsWorld>();
    Rigidbody& top = box(w, "top", Vec3(0, 10, 0), Vec3(0.2f));
    top.setKinematic(true);
    Rigidbody& hang = box(w, "hang", Vec3(0, 9, 0), Vec3(0.2f));
    ConfigurableJoint& j = hang.gameObject().addComponent<ConfigurableJoint>();
    j.setConnectedBody(&top);
    j.setAnchor(Vec3(0, 1, 0));
    run(w, 0.2f);
    EXPECT_EQ(physics.simulatedJointCount(), 1);
    // Already kinematic, so top needs just the other two settings to be parked like hang below.
    top.setUseGravity(false);
    top.setConstraints(RigidbodyConstraints::FreezeAll);
    hang.setKinematic(true);
    hang.setUseGravity(false);
    hang.setConstraints(RigidbodyConstraints::FreezeAll);
    run(w, 0.2f);
    EXPECT_EQ(physics.simulatedJointCount(), 0);
    EXPECT_EQ(physics.simulatedBodyCount(), 0);
    // Its constraints stay frozen, and the joint must come back all the same once hang is released
    // too.
    top.setUseGravity(true);
    hang.setKinematic(false);
    hang.setUseGravity(true);
    hang.setConstraints(RigidbodyConstraints::None);
    run(w, 0.5f);
    EXPECT_EQ(physics.simulatedJointCount(), 1);
    EXPECT_NEAR(hang.transform().position().y, 9.0f, 0.02f);
    top.gameObject().destroy();
    run(w, 0.3f);
    EXPECT_EQ(physics.simulatedJointCount(), 0) << "a destroyed connected body lets go";
    // The joint is gone but its body lives on: 0.3 seconds of free fall take it from 9 to about
    // 8.56.
    EXPECT_LT(hang.transform().position().y, 8.7f);
}
