#include "engine/core/World.h"
#include "engine/math/Math.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {
void expectNear(Vec3 a, Vec3 b, float eps = 1e-4f) {
    EXPECT_NEAR(a.x, b.x, eps);
    EXPECT_NEAR(a.y, b.y, eps);
    EXPECT_NEAR(a.z, b.z, eps);
}
} // namespace

TEST(Angles, EulerAxesFollowTheWorldConvention) {
    expectNear(math::euler(0, 90, 0) * Vec3(0, 0, 1), Vec3(1, 0, 0));
    expectNear(math::euler(90, 0, 0) * Vec3(0, 0, 1), Vec3(0, -1, 0));
    expectNear(math::euler(0, 0, 90) * Vec3(1, 0, 0), Vec3(0, 1, 0));
    // Z first, then X, then Y.
    Quat q = math::euler(30, 40, 50);
    Quat manual = math::angleAxis(40, {0, 1, 0}) * math::angleAxis(30, {1, 0, 0}) *
                  math::angleAxis(50, {0, 0, 1});
    expectNear(q * Vec3(1, 2, 3), manual * Vec3(1, 2, 3));
}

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
        expectNear(e, c.out, 2e-3f);
        for (float a : {e.x, e.y, e.z}) {
            EXPECT_GE(a, 0.0f);
            EXPECT_LT(a, 360.0f);
        }
    }
    // Straight up or down: the turn still reads back as one rotation.
    Quat gimbal = math::euler(90, 30, 0);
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
    expectNear(child.transform().position(), {12, 0, 0});
    child.transform().setPosition({10, 4, 0});
    expectNear(child.transform().localPosition(), {0, 2, 0});
    expectNear(child.transform().lossyScale(), {2, 2, 2});
    // Reparenting keeps the world pose.
    child.transform().setParent(nullptr);
    expectNear(child.transform().position(), {10, 4, 0});
    expectNear(child.transform().forward(), {1, 0, 0});
    expectNear(child.transform().localScale(), {2, 2, 2});
}

TEST(TransformHierarchy, LookAtAndRotateAround) {
    World w;
    Transform& t = w.createObject("t").transform();
    t.setPosition({0, 0, 0});
    t.lookAt({5, 0, 0});
    expectNear(t.forward(), {1, 0, 0});
    expectNear(t.up(), {0, 1, 0});
    t.lookAt({0, 10, 0.0001f});
    expectNear(t.forward(), {0, 1, 0}, 1e-3f);
    t.setPosition({1, 0, 0});
    t.setRotation(math::identity());
    t.rotateAround({0, 0, 0}, {0, 1, 0}, 90);
    expectNear(t.position(), {0, 0, -1});
    expectNear(t.forward(), {1, 0, 0});
}

TEST(TransformHierarchy, CannotBecomeItsOwnAncestor) {
    World w;
    GameObject& a = w.createObject("a");
    GameObject& b = a.createChild("b");
    a.transform().setParent(&b.transform());
    EXPECT_EQ(a.transform().parent(), nullptr);
    EXPECT_EQ(b.transform().parent(), &a.transform());
}
