/*
 * Drops bodies into small worlds and judges collisions by where the bodies end up. A body at rest
 * has its centre at the top of the surface plus half its own height; one that meets nothing falls
 * far below. Settings are also changed between two runs of the same world, so they must take
 * effect on colliders and bodies that are already being simulated.
 */
#include "PhysicsTestScene.h"

#include "engine/physics/CapsuleCollider.h"

#include <gtest/gtest.h>

using namespace qv;
using namespace physics_test;

TEST(Collider, TriggersPushNothing) {
    World w;
    GameObject& gate = w.createObject("gate");
    gate.transform().setPosition(Vec3(0, 5, 0));
    BoxCollider& wall = gate.addComponent<BoxCollider>();
    wall.setSize(Vec3(10, 1, 10));
    wall.setTrigger(true);
    Rigidbody& rb = box(w, "b", Vec3(0, 10, 0));
    run(w, 2.0f);
    EXPECT_LT(rb.transform().position().y, 0.0f) << "it fell straight through the trigger";
    // Switched while the body is far below; the top of the wall is at 5.5, so a unit box must now
    // rest at 6.
    wall.setTrigger(false);
    rb.teleport(Vec3(0, 10, 0), math::identity());
    // Two seconds of falling leave the body fast, and the second drop should start from rest like
    // the first.
    rb.setVelocity(Vec3(0));
    run(w, 2.0f);
    EXPECT_NEAR(rb.transform().position().y, 6.0f, 0.05f) << "solid again, it lands on top";
}

TEST(Collider, ShapesSizesScaleAndDisabledColliders) {
    // Box, sphere and capsule resting on the ground show their heights; a
    // disabled collider lets its body fall through.
    World w;
    ground(w);
    Rigidbody& boxBody = box(w, "box", Vec3(0, 2, 0), Vec3(1, 2, 1));
    GameObject& s = w.createObject("sphere");
    s.transform().setPosition(Vec3(5, 3, 0));
    s.transform().setLocalScale(Vec3(2));
    // The object's scale of 2 doubles the radius to 1, which is the height checked below.
    s.addComponent<SphereCollider>().setRadius(0.5f);
    Rigidbody& sphere = s.addComponent<Rigidbody>();
    GameObject& c = w.createObject("capsule");
    c.transform().setPosition(Vec3(10, 3, 0));
    CapsuleCollider& cap = c.addComponent<CapsuleCollider>();
    cap.setRadius(0.25f);
    // The whole length with both round ends, so the standing capsule rests at 1.5.
    cap.setHeight(3.0f);
    cap.setDirection(1);
    Rigidbody& capsule = c.addComponent<Rigidbody>();
    // Without this the capsule could topple and rest on its side, with its centre at only 0.25.
    capsule.setConstraints(RigidbodyConstraints::FreezeRotation);
    Rigidbody& ghost = box(w, "ghost", Vec3(-5, 2, 0));
    ghost.gameObject().getComponent<BoxCollider>()->setEnabled(false);
    run(w, 3.0f);
    EXPECT_NEAR(boxBody.transform().position().y, 1.0f, 0.05f);
    EXPECT_NEAR(sphere.transform().position().y, 1.0f, 0.05f);
    EXPECT_NEAR(capsule.transform().position().y, 1.5f, 0.05f);
    EXPECT_LT(ghost.transform().position().y, -10.0f);
}

TEST(Collider, LayerTableDecidesWhoMeets) {
    // Layer 1 ("cable parts") meets neither itself nor the ground's layer 2;
    // layer 3 ("ragdoll") meets the ground.
    World w;
    PhysicsWorld& physics = w.system<PhysicsWorld>();
    physics.setLayersCollide(1, 1, false);
    physics.setLayersCollide(1, 2, false);
    ground(w, 2);
    Rigidbody& partA = box(w, "a", Vec3(0, 3, 0));
    Rigidbody& partB = box(w, "b", Vec3(0.5f, 3, 0)); // overlapping partA
    partA.setLayer(1);
    partB.setLayer(1);
    // With gravity off, only a push from the overlap could move the parts, which is why their
    // positions can be compared exactly below.
    partA.setUseGravity(false);
    partB.setUseGravity(false);
    Rigidbody& limb = box(w, "limb", Vec3(5, 3, 0));
    limb.setLayer(3);
    // Keeps its gravity, unlike the two parts above, to show that layer 1 passes through the
    // ground.
    Rigidbody& fallingPart = box(w, "c", Vec3(10, 3, 0));
    fallingPart.setLayer(1);
    run(w, 2.0f);
    EXPECT_EQ(partA.transform().position(), Vec3(0, 3, 0)) << "overlapping parts do not push";
    EXPECT_EQ(partB.transform().position(), Vec3(0.5f, 3, 0));
    EXPECT_NEAR(limb.transform().position().y, 0.5f, 0.05f);
    EXPECT_LT(fallingPart.transform().position().y, -5.0f);
    EXPECT_FALSE(physics.layersCollide(1, 1));
    // This pair was never set, so it also shows that layers meet by default.
    EXPECT_TRUE(physics.layersCollide(3, 2));
}

TEST(Collider, FixedColliderFollowsItsTransform) {
    World w;
    GameObject& shelf = w.createObject("shelf");
    shelf.transform().setPosition(Vec3(0, 0, 0));
    shelf.addComponent<BoxCollider>().setSize(Vec3(4, 1, 4));
    Rigidbody& rb = box(w, "b", Vec3(0, 5, 0));
    run(w, 2.0f);
    EXPECT_NEAR(rb.transform().position().y, 1.0f, 0.05f);
    shelf.transform().setPosition(Vec3(0, -10, 0));
    run(w, 0.5f);
    // Half a second of free fall is about 1.2 units, from 1.0 to roughly -0.2. The margin is
    // small: a body that stays at rest for a while after its support has gone would fail.
    EXPECT_LT(rb.transform().position().y, 0.0f);
}

TEST(Collider, StillBodiesMeetWhatMovesAmongThem) {
    // Fixed colliders and kinematic bodies are not tested against each other,
    // so everything here starts overlapping with nothing looked at. Whatever
    // turns dynamic, or is dropped among them, must still meet them.
    World w;
    GameObject& floor = w.createObject("floor");
    floor.addComponent<BoxCollider>().setSize(Vec3(20, 1, 20)); // top at y = 0.5
    Rigidbody& woken = box(w, "woken", Vec3(0, 0.9f, 0));       // sunk 0.1 into the floor
    woken.setKinematic(true);
    Rigidbody& still = box(w, "still", Vec3(5, 1, 0)); // kinematic, on the floor
    still.setKinematic(true);
    Rigidbody& dropped = box(w, "dropped", Vec3(5, 4, 0));
    run(w, 0.5f);
    // From here the overlap with the floor has to be found, although the floor and this body have
    // not moved since the start.
    woken.setKinematic(false);
    run(w, 2.0f);
    EXPECT_NEAR(woken.transform().position().y, 1.0f, 0.05f)
        << "pushed out of the floor, resting on it";
    // Much tighter than the others: a kinematic body must not give way when the dropped box lands
    // on it.
    EXPECT_NEAR(still.transform().position().y, 1.0f, 1e-4f);
    // The kinematic box has its top at 1.5, plus half of the dropped box.
    EXPECT_NEAR(dropped.transform().position().y, 2.0f, 0.05f) << "landed on the kinematic box";
}
