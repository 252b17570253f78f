/*
 * Checks the rotation conventions first, then parent and child transforms, and last the world
 * poses that transforms keep between reads. The early tests compare against poses worked out by
 * hand, with a small tolerance. The last one has no expected numbers: it builds two identical
 * chains, reads poses from one of them, applies the same change to both and demands bit-equal
 * results. A kept value that outlives a change shows up there as a difference between the chains.
 */
#include "engine/core/World.h"
#include "engine/math/Math.h"

#include <gtest/gtest.h>
#include <string>
#include <vector>

using namespace qv;

namespace {
// The tolerance is absolute and applies to each component, not to the distance between the points.
// The checks are non-fatal, so one call can report x, y and z together.
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Angles, EulerAxesFollowTheWorldConvention) {
    expectNear(math::euler(0, 90, 0) * Vec3(0, 0, 1), Vec3(1, 0, 0));
    // A positive turn about X tips forward downwards: +Z ends at -Y.
    expectNear(math::euler(90, 0, 0) * Vec3(0, 0, 1), Vec3(0, -1, 0));
    expectNear(math::euler(0, 0, 90) * Vec3(1, 0, 0), Vec3(0, 1, 0));
    // Z first, then X, then Y.
    Quat q = math::euler(30, 40, 50);
    // A quaternion product applies its right factor first, so this reads from the right: 50 about
    // Z, 30 about X, 40 about Y. Swapping factors gives another rotation.
    Quat manual = math::angleAxis(40, {0, 1, 0}) * math::angleAxis(30, {1, 0, 0}) *
                  math::angleAxis(50, {0, 0, 1});
    // Compares a turned vector instead of the quaternions, because q and -q are the same rotation
    // with opposite components.
    expectNear(q * Vec3(1, 2, 3), manual * Vec3(1, 2, 3));
}

// Angles are wrapped into one turn: -90 reads back as 270, -30 as 330, and 765 as 45 after two
// full turns are dropped.
TEST(Angles, ReadBackLiesInZeroTo360AndRoundTrips) {
    struct Case {
        Vec3 in, out;
    } cases[] = {
        {{0, 0, 0}, {0, 0, 0}},         {{0, -90, 0}, {0, 270, 0}},
        {{10, 20, 30}, {10, 20, 30}},   {{-30, 200, -10}, {330, 200, 350}},
        {{0, 720 + 45, 0}, {0, 45, 0}},
    };
    for (const Case& c : cases) {
        Vec3 e = math::toEuler(math::euler(c.in));
        // The difference is taken without wrapping, so a 0 that read back as 359.999 would fail
        // here although the rotation is nearly the same.
        expectNear(e, c.out, 2e-3f);
        for (float a : {e.x, e.y, e.z}) {
            EXPECT_GE(a, 0.0f);
            // Strictly below: a tiny negative angle that rounds up to exactly 360 when wrapped
            // must not come out.
            EXPECT_LT(a, 360.0f);
        }
    }
    // Straight up or down: the turn still reads back as one rotation.
    Quat gimbal = math::euler(90, 30, 0);
    // With X at 90, the Y and Z turns share one axis and many angle pairs describe the same
    // rotation. The angles themselves are therefore not compared, only what the rotation does to a
    // vector.
    expectNear(math::euler(math::toEuler(gimbal)) * Vec3(1, 2, 3), gimbal * Vec3(1, 2, 3), 1e-3f);
}

TEST(TransformHierarchy, WorldAndLocalPosesCompose) {
    World w;
    GameObject& parent = w.createObject("p");
    parent.transform().setPosition({10, 0, 0});
    parent.transform().setLocalEulerAngles({0, 90, 0});
    parent.transform().setLocalScale({2, 2, 2});
    GameObject& child = parent.createChild("c");
    child.transform().setLocalPosition({0, 0, 1});
    // Scale, then turn, then move: (0, 0, 1) doubles to (0, 0, 2), the 90 about Y makes it (2, 0,
    // 0), and the parent's position gives (12, 0, 0).
    expectNear(child.transform().position(), {12, 0, 0});
    child.transform().setPosition({10, 4, 0});
    // The way back: the offset from the parent is (0, 4, 0), the turn about Y leaves it alone, and
    // dividing by the scale of 2 gives (0, 2, 0).
    expectNear(child.transform().localPosition(), {0, 2, 0});
    expectNear(child.transform().lossyScale(), {2, 2, 2});
    // Reparenting keeps the world pose.
    child.transform().setParent(nullptr);
    expectNear(child.transform().position(), {10, 4, 0});
    expectNear(child.transform().forward(), {1, 0, 0});
    // The local scale was 1 under a parent of scale 2; without a parent it has to become 2 itself
    // to keep the world size.
    expectNear(child.transform().localScale(), {2, 2, 2});
}

TEST(TransformHierarchy, LookAtAndRotateAround) {
    World w;
    Transform& t = w.createObject("t").transform();
    t.setPosition({0, 0, 0});
    t.lookAt({5, 0, 0});
    expectNear(t.forward(), {1, 0, 0});
    expectNear(t.up(), {0, 1, 0});
    // Almost parallel to the up axis, where a sideways axis taken from a cross product with up
    // nearly vanishes. The forward direction must still come out right.
    t.lookAt({0, 10, 0.0001f});
    expectNear(t.forward(), {0, 1, 0}, 1e-3f);
    t.setPosition({1, 0, 0});
    t.setRotation(math::identity());
    // Moves and turns together: 90 about Y carries the position from +X to -Z, and the same turn
    // carries forward from +Z to +X.
    t.rotateAround({0, 0, 0}, {0, 1, 0}, 90);
    expectNear(t.position(), {0, 0, -1});
    expectNear(t.forward(), {1, 0, 0});
}

// Hanging a under its own child would close a loop that no walk up the parents could leave. The
// call must change nothing: a stays a root and b stays its child.
TEST(TransformHierarchy, CannotBecomeItsOwnAncestor) {
    World w;
    GameObject& a = w.createObject("a");
    GameObject& b = a.createChild("b");
    a.transform().setParent(&b.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_EQ(b.transform().parent(), &a.transform());
}

namespace {

// Everything a transform tells about its place in the world.
struct WorldPose {
    Vec3 position, scale;
    Quat rotation;
    Mat4 toWorld, toLocal;
};

// Follows the field order of WorldPose; position and scale have the same type, so swapping them
// would still compile. Also serves as the read that touches each kind of kept value.
WorldPose worldPoseOf(const Transform& t) {
    return {t.position(), t.lossyScale(), t.rotation(), t.localToWorldMatrix(),
            t.worldToLocalMatrix()};
}

// Compares exactly, without a tolerance: both poses come from the same arithmetic on the same
// inputs, so even a last-bit difference means that they were reached differently.
void expectSame(const WorldPose& a, const WorldPose& b, const std::string& what) {
    SCOPED_TRACE(what);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(a.position[i], b.position[i]);
        EXPECT_EQ(a.scale[i], b.scale[i]);
    }
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(a.rotation[i], b.rotation[i]);
        for (int j = 0; j < 4; ++j) {
            EXPECT_EQ(a.toWorld[i][j], b.toWorld[i][j]);
            EXPECT_EQ(a.toLocal[i][j], b.toLocal[i][j]);
        }
    }
}

// root > mid > leaf, turned and scaled, and an object elsewhere to move to.
struct Chain {
    Transform* levels[3];
    Transform* elsewhere;
};

// The other object is turned and scaled too, so moving under it with the world pose kept and with
// the local pose kept lead to different results.
Chain makeChain(World& w) {
    Transform& elsewhere = w.createObject("elsewhere").transform();
    elsewhere.setPosition({-7, 2, 1});
    elsewhere.setLocalEulerAngles({0, 0, 40});
    elsewhere.setLocalScale({1.5f, 1.5f, 1.5f});
    Transform& root = w.createObject("root").transform();
    Transform& mid = w.createObject("mid", &root).transform();
    Transform& leaf = w.createObject("leaf", &mid).transform();
    root.setLocalPosition({3, 0, -1});
    root.setLocalEulerAngles({0, 90, 0});
    mid.setLocalPosition({0, 2, 0});
    mid.setLocalEulerAngles({20, 0, 0});
    mid.setLocalScale({2, 2, 2});
    leaf.setLocalPosition({0.5f, 0, 1});
    return {{&root, &mid, &leaf}, &elsewhere};
}

} // namespace

// World poses are kept between reads; after any change, on the object or on
// any object above it, a read must give exactly what the same chain gives
// when nothing was read before the change, never a value from before it.
TEST(TransformHierarchy, KeptWorldPosesFollowEveryChangeAbove) {
    struct Change {
        const char* name;
        void (*apply)(Transform& t, Transform& elsewhere);
    } changes[] = {
        {"local position",
         [](Transform& t, Transform&) {
             t.setLocalPosition({1, -2, 3});
         }},
        {"local rotation",
         [](Transform& t, Transform&) { t.setLocalRotation(math::euler(10, 20, 30)); }},
        {"local angles",
         [](Transform& t, Transform&) {
             t.setLocalEulerAngles({0, 45, 5});
         }},
        {"local scale",
         [](Transform& t, Transform&) {
             t.setLocalScale({2, 0.5f, 3});
         }},
        {"world position",
         [](Transform& t, Transform&) {
             t.setPosition({4, 5, 6});
         }},
        {"world rotation",
         [](Transform& t, Transform&) { t.setRotation(math::euler(-30, 60, 0)); }},
        {"turn",
         [](Transform& t, Transform&) {
             t.rotate({5, 10, 15});
         }},
        {"look",
         [](Transform& t, Transform&) {
             t.lookAt({9, 1, -3});
         }},
        {"swing",
         [](Transform& t, Transform&) {
             t.rotateAround({1, 1, 1}, {0, 1, 0}, 33);
         }},
        {"new parent", [](Transform& t, Transform& e) { t.setParent(&e, true); }},
        {"new parent, local pose kept", [](Transform& t, Transform& e) { t.setParent(&e, false); }},
        {"no parent", [](Transform& t, Transform&) { t.setParent(nullptr, true); }},
    };
    // What was read before the change: each kind of value is kept on its own.
    struct Read {
        const char* name;
        void (*read)(const Transform& t);
    } reads[] = {
        {"everything", [](const Transform& t) { worldPoseOf(t); }},
        {"position", [](const Transform& t) { t.position(); }},
        {"rotation", [](const Transform& t) { t.rotation(); }},
        {"scale", [](const Transform& t) { t.lossyScale(); }},
        {"inverse", [](const Transform& t) { t.worldToLocalMatrix(); }},
    };
    // 12 changes, 5 kinds of read and 3 levels make 180 cases, each in a fresh world so that
    // nothing kept carries over.
    for (const Change& change : changes)
        for (const Read& r : reads)
            for (int level = 0; level < 3; ++level) {
                std::string what = std::string(change.name) + " at level " + std::to_string(level) +
                                   " after reading " + r.name;
                World w;
                Chain read = makeChain(w), unread = makeChain(w);
                // The leaf is read before the middle, and the root is never read directly.
                r.read(*read.levels[2]);
                r.read(*read.levels[1]);
                change.apply(*read.levels[level], *read.elsewhere);
                change.apply(*unread.levels[level], *unread.elsewhere);
                // For the unread chain this is the first read of the leaf, so its values are
                // computed from the changed state and serve as the reference.
                expectSame(worldPoseOf(*read.levels[2]), worldPoseOf(*unread.levels[2]), what);
                // And another change after everything was read.
                read.levels[0]->setLocalEulerAngles({0, 0, 9});
                unread.levels[0]->setLocalEulerAngles({0, 0, 9});
                // Where the change moved the middle or the leaf away from the root, this turn no
                // longer reaches the leaf, and the two poses must still agree.
                expectSame(worldPoseOf(*read.levels[2]), worldPoseOf(*unread.levels[2]),
                           what + ", then the root turned");
            }
}
