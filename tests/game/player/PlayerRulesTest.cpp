// The runner's arithmetic: flick directions, jump plans, the run step's
// speed, the camera's target and lag, and the swing.
#include "game/player/PlayerCtrl.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

using D = PlayerCtrl::JUMP_DIREC;

TEST(FlickDirection, BordersBelongToTheEarlierRowOfTheTable) {
    struct Case {
        float angle;
        D direction;
    } cases[] = {
        {157.5f, D::UL}, {112.5f, D::UL}, {135.0f, D::UL},  {112.4f, D::U},   {90.0f, D::U},
        {67.5f, D::U},   {67.4f, D::UR},  {45.0f, D::UR},   {22.5f, D::UR},   {22.4f, D::R},
        {0.0f, D::R},    {-22.5f, D::R},  {-22.6f, D::DR},  {-67.5f, D::DR},  {-67.6f, D::D},
        {-90.0f, D::D},  {-112.5f, D::D}, {-112.6f, D::DL}, {-157.5f, D::DL}, {-157.6f, D::L},
        {157.6f, D::L},  {180.0f, D::L},  {-180.0f, D::L},
    };
    for (const Case& c : cases) {
        auto d = PlayerCtrl::directionOfAngle(c.angle);
        ASSERT_TRUE(d.has_value()) << c.angle;
        EXPECT_EQ(*d, c.direction) << c.angle;
    }
    EXPECT_FALSE(PlayerCtrl::directionOfAngle(std::numeric_limits<float>::quiet_NaN()));
}

TEST(FlickDirection, VectorsAndTheMirrorWhileRunningBackward) {
    struct Case {
        qv::Vec2 flick;
        float speed;
        D direction;
    } cases[] = {
        {{0, 10}, 5, D::U},
        {{-10, 0}, 5, D::L},
        {{0, -10}, 5, D::D},
        {{10, 10}, 5, D::UR},
        {{10, 0}, 5, D::R},
        {{10, 0}, 0, D::R},
        // Backward, right and left swap; up and down stay.
        {{10, 0}, -1, D::L},
        {{10, 10}, -1, D::UL},
        {{-10, -10}, -1, D::DR},
        {{0, 10}, -1, D::U},
    };
    for (const Case& c : cases) {
        auto d = PlayerCtrl::classifyFlick(c.flick, c.speed);
        ASSERT_TRUE(d.has_value());
        EXPECT_EQ(*d, c.direction) << c.flick.x << "," << c.flick.y << " at speed " << c.speed;
    }
}

TEST(FlickDirection, ValuesOutsideTheEnumerationHaveNoRule) {
    EXPECT_EQ(PlayerCtrl::jumpRule(-1), nullptr);
    EXPECT_EQ(PlayerCtrl::jumpRule(8), nullptr);
    ASSERT_NE(PlayerCtrl::jumpRule(D::UL), nullptr);
}

TEST(JumpPlan, WorkedNumbers) {
    struct Case {
        float speed, jumpSpeed;
        bool up;
        float speedBuf, forward, jumpTime, lift;
        bool somersault, hop;
    } cases[] = {
        // A medium flick at speed 10: 4 units on, half a second, a somersault.
        {10, 20, true, 10, 4.0f, 0.5f, 0.5f, true, false},
        // A short flick when slow: speed counts as 3.5.
        {2, 10, true, 3.5f, 0.7f, 0.5f, 0.5f, false, true},
        // The smallest flick that jumps; low arc without the up flag.
        {5, 3, true, 5, 0.3f, 0.5f, 0.5f, false, true},
        {5, 3, false, 5, 0.3f, 0.5f, 0.1f, false, true},
        // Exactly 20 is a big jump.
        {5, 20, false, 5, 2.0f, 0.5f, 0.1f, true, false},
        // A long flick: two seconds in the air, an arc as high.
        {8, 80, true, 8, 12.8f, 2.0f, 2.0f, true, false},
        // Negative speed counts as 3.5 as well.
        {-6, 40, true, 3.5f, 2.8f, 1.0f, 1.0f, true, false},
    };
    for (const Case& c : cases) {
        PlayerCtrl::JumpPlan p = PlayerCtrl::planJump(c.speed, c.jumpSpeed, c.up);
        SCOPED_TRACE(testing::Message() << "speed " << c.speed << " flick " << c.jumpSpeed);
        EXPECT_FLOAT_EQ(p.speedBuf, c.speedBuf);
        EXPECT_FLOAT_EQ(p.forward, c.forward);
        EXPECT_FLOAT_EQ(p.jumpTime, c.jumpTime);
        EXPECT_FLOAT_EQ(p.lift, c.lift);
        EXPECT_EQ(p.somersault, c.somersault);
        EXPECT_EQ(p.hop, c.hop);
    }
}

TEST(JumpPlan, TheArcIsZeroAtBothEndsAndFullHeightInTheMiddle) {
    EXPECT_FLOAT_EQ(PlayerCtrl::arcLift(0.0f, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(PlayerCtrl::arcLift(1.0f, 0.5f), 0.0f);
    EXPECT_FLOAT_EQ(PlayerCtrl::arcLift(0.5f, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(PlayerCtrl::arcLift(0.25f, 2.0f), 1.5f);
    EXPECT_FLOAT_EQ(PlayerCtrl::arcLift(0.25f, 2.0f), PlayerCtrl::arcLift(0.75f, 2.0f));
}

TEST(RunStep, SlopeFactorIsNeverWeakerThanOne) {
    struct Case {
        float in, out;
    } cases[] = {{0.3f, 1},      {-0.3f, -1},  {0.0f, 1},     {1.7f, 1.7f},
                 {-1.7f, -1.7f}, {1.0f, 1.0f}, {-1.0f, -1.0f}};
    for (const Case& c : cases)
        EXPECT_FLOAT_EQ(PlayerCtrl::slopeFactor(c.in), c.out) << c.in;
}

TEST(RunStep, SpeedNeverDropsBelowOne) {
    EXPECT_FLOAT_EQ(PlayerCtrl::runSpeed(0.0f, -1.0f, 0.016f, 10.0f), 1.0f);
    EXPECT_FLOAT_EQ(PlayerCtrl::runSpeed(4.0f, 1.0f, 0.5f, 2.0f), 5.0f);
    EXPECT_FLOAT_EQ(PlayerCtrl::runSpeed(4.0f, -1.0f, 0.5f, 2.0f), 3.0f);
    EXPECT_FLOAT_EQ(PlayerCtrl::runSpeed(-6.0f, 1.0f, 0.1f, 1.0f), 1.0f);
}

TEST(Camera, TargetIsHalfAUnitBehindTheRoot) {
    qv::Vec3 root(2, 1, 5);
    qv::Vec3 t = PlayerCtrl::cameraTargetBehind(root, root + qv::Vec3(0, 0, 3));
    EXPECT_NEAR(t.x, 2.0f, 1e-6f);
    EXPECT_NEAR(t.y, 1.0f, 1e-6f);
    EXPECT_NEAR(t.z, 4.5f, 1e-6f);
    // Ahead and a little below: still half a unit, on the line through the root.
    qv::Vec3 ahead = root + qv::Vec3(3, -4, 0);
    t = PlayerCtrl::cameraTargetBehind(root, ahead);
    EXPECT_NEAR(glm::length(t - root), 0.5f, 1e-5f);
    EXPECT_NEAR(t.x, 2.0f - 0.3f, 1e-5f);
    EXPECT_NEAR(t.y, 1.0f + 0.4f, 1e-5f);
    // No direction at all: the root itself, never a NaN.
    t = PlayerCtrl::cameraTargetBehind(root, root);
    EXPECT_EQ(t, root);
}

TEST(Camera, FallingTargetKeepsOneUnitTowardThePreviousOne) {
    qv::Vec3 root(0, 3, 0);
    qv::Vec3 t = PlayerCtrl::cameraTargetFalling(root, qv::Vec3(0, 3, -10));
    EXPECT_NEAR(t.z, -1.0f, 1e-5f);
    EXPECT_NEAR(t.y, 3.0f, 1e-5f);
    EXPECT_EQ(PlayerCtrl::cameraTargetFalling(root, root), root);
}

TEST(Camera, LagClosesTheGapWithItsTimeConstant) {
    // A tenth of a second with a 0.3 s lag closes a third: 1 of 3 units.
    qv::Vec3 c = PlayerCtrl::follow(qv::Vec3(0, 0, 0), qv::Vec3(3, 0, 0), 0.1f, 0.3f);
    EXPECT_NEAR(c.x, 1.0f, 1e-6f);
    // The look-at point, 0.2 s lag, a 60th of a second.
    qv::Vec3 p = PlayerCtrl::follow(qv::Vec3(0, 0, 0), qv::Vec3(0, 1.2f, 0), 1.0f / 60, 0.2f);
    EXPECT_NEAR(p.y, 0.1f, 1e-6f);
    // Held on a steady target it converges without overshoot.
    qv::Vec3 x(0);
    for (int i = 0; i < 120; ++i)
        x = PlayerCtrl::follow(x, qv::Vec3(0, 0, 10), 1.0f / 60, 0.3f);
    EXPECT_GT(x.z, 9.9f);
    EXPECT_LE(x.z, 10.0f);
}

TEST(Camera, TravelAngles) {
    // A target that stands still reads as -180, -180.
    qv::Vec2 a = PlayerCtrl::travelAngles(qv::Vec3(1, 2, 3), qv::Vec3(1, 2, 3));
    EXPECT_FLOAT_EQ(a.x, -180.0f);
    EXPECT_FLOAT_EQ(a.y, -180.0f);
    // Moving forward (+z) level: old minus new is (0, -1), atan2(0, -1) = 180,
    // so the heading reads 0 and the tilt -90.
    a = PlayerCtrl::travelAngles(qv::Vec3(0, 0, 0), qv::Vec3(0, 0, 1));
    EXPECT_NEAR(a.y, 0.0f, 1e-4f);
    EXPECT_NEAR(a.x, -90.0f, 1e-4f);
    // Moving right (+x): atan2(-1, 0) = -90, so the heading reads -270.
    a = PlayerCtrl::travelAngles(qv::Vec3(0, 0, 0), qv::Vec3(1, 0, 0));
    EXPECT_NEAR(a.y, -270.0f, 1e-4f);
    // Straight down: tilt 0 (old above new: atan2(0, +1) = 0, minus 180).
    a = PlayerCtrl::travelAngles(qv::Vec3(0, 1, 0), qv::Vec3(0, 0, 0));
    EXPECT_NEAR(a.x, -180.0f, 1e-4f);
}

namespace {

// Three run positions whose turn, seen from above, has the cross value c.
void turn(float c, qv::Vec3& old2, qv::Vec3& old, qv::Vec3& now) {
    old2 = qv::Vec3(0, 0, 0);
    old = qv::Vec3(0, 0, 1);
    now = qv::Vec3(-c, 0, 2);
}

} // namespace

TEST(Swing, SmallTurnsLeaveTheSwingSpeedAlone) {
    qv::Vec3 a, b, c;
    PlayerCtrl::Swing s;
    s.angleSpeed = 0.3f;
    turn(0.001f, a, b, c);
    PlayerCtrl::swingStep(s, a, b, c, 0.0f, false);
    EXPECT_NEAR(s.cross, 0.001f, 1e-7f);
    EXPECT_FLOAT_EQ(s.angleSpeed, 0.3f);
    EXPECT_FLOAT_EQ(s.angle, 3.0f);
    EXPECT_FLOAT_EQ(PlayerCtrl::Cross2D(1, 0, 0, 1), 1.0f);
}

TEST(Swing, SharpTurnsSetTheSwingSpeedWithinItsLimit) {
    qv::Vec3 a, b, c;
    PlayerCtrl::Swing s;
    turn(0.1f, a, b, c);
    PlayerCtrl::swingStep(s, a, b, c, 0.0f, false);
    EXPECT_FLOAT_EQ(s.angleSpeed, 1.5f);
    turn(-0.01f, a, b, c);
    PlayerCtrl::swingStep(s, a, b, c, 0.0f, false);
    EXPECT_FLOAT_EQ(s.angleSpeed, -0.5f);
    // Shocked, the same speed swings more than three times as far per frame.
    PlayerCtrl::Swing shocked;
    turn(0.01f, a, b, c);
    PlayerCtrl::swingStep(shocked, a, b, c, 0.0f, true);
    EXPECT_NEAR(shocked.angle, 0.5f * 10.0f / 0.3f, 1e-4f);
}

TEST(Swing, AfterOneTurnThePendulumSwingsBackAndDiesDown) {
    qv::Vec3 a, b, c;
    PlayerCtrl::Swing s;
    const float dt = 1.0f / 60;
    turn(0.004f, a, b, c); // a bend at a tower: swing speed 0.2
    PlayerCtrl::swingStep(s, a, b, c, dt, false);
    const qv::Vec3 p0(0, 0, 0), p1(0, 0, 1), p2(0, 0, 2); // then straight on
    // Peak roll in each second of the ten that follow.
    float peak[10] = {};
    bool crossedBack = false;
    for (int i = 0; i < 600; ++i) {
        PlayerCtrl::swingStep(s, p0, p1, p2, dt, false);
        peak[i / 60] = std::max(peak[i / 60], std::fabs(s.angle));
        crossedBack = crossedBack || s.angle < 0;
    }
    EXPECT_TRUE(crossedBack);
    EXPECT_GT(peak[0], 8.0f);
    EXPECT_LT(peak[0], 20.0f);
    EXPECT_LT(peak[4], peak[0] * 0.5f);
    // It settles into a slight trembling about upright, never a roll.
    EXPECT_LT(peak[9], 3.0f);
}

TEST(PlayerRules, TheRunnerFacesItsStepOnlyWhenTheStepGoesMostlyTheWayOfTheRun) {
    // A span heading +Z (yaw 0); steps in ground units (x, z).
    struct Case {
        const char* what;
        qv::Vec2 step;
        float speed;
        float yaw;
    } cases[] = {
        {"along the span", {0, 0.1f}, 6, 0},
        {"a little off the span", {0.05f, 0.1f}, 6, 26.565f},
        {"mostly sideways (the cable rocking)", {0.02f, 0.01f}, 6, 0},
        {"backward while running forward", {0, -0.02f}, 6, 0},
        {"too small to say", {0.003f, -0.003f}, 6, 0},
        {"backward while running backward", {0.01f, -0.1f}, -6, 174.289f},
        {"sideways while running backward", {0.02f, 0}, -6, 180},
    };
    for (const Case& c : cases) {
        float yaw = PlayerCtrl::runHeading(c.step, 0.0f, c.speed);
        EXPECT_NEAR(std::remainder(yaw - c.yaw, 360.0f), 0.0f, 1e-3f) << c.what;
    }
}
