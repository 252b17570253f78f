/*
 * Builds small clips key by key and checks what sampling returns. Rotation keys go in as Euler
 * degrees and come out as quaternions, so results are compared by the angle between them. A
 * channel is found by name, then sampled by index into an out parameter, and the return value
 * tells whether there was anything to sample.
 */
#include "engine/anim/AnimationClip.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qv;

namespace {

// Angle between two rotations, degrees.
float degreesBetween(Quat a, Quat b) {
    // A quaternion and its negative are the same rotation, hence the absolute value.
    float d = std::fabs(glm::dot(glm::normalize(a), glm::normalize(b)));
    // Rounding can push the dot product just past 1, where acos gives NaN.
    return 2.0f * std::acos(std::fmin(1.0f, d)) * kRad2Deg;
}

// Hip turning about X: 0 at 0 s, 60 at 1 s, 20 at 2 s; the clip lasts 3 s.
AnimationClip swing(bool loop) {
    AnimationClip c("swing", loop);
    c.rotationKey("Hip", 2.0f, Vec3(20, 0, 0)) // out of order on purpose
        .rotationKey("Hip", 0.0f, Vec3(0, 0, 0))
        .rotationKey("Hip", 1.0f, Vec3(60, 0, 0))
        .setLength(3.0f);
    return c;
}

} // namespace

TEST(AnimationClip, SamplesBetweenKeysLoopingOrHolding) {
    struct Case {
        bool loop;
        float time;
        float degreesX;
    };
    // Looping and holding part in the second between the last key and the set length: at 2.5 s one
    // gives 10, the other 20.
    const Case cases[] = {
        {false, 0.0f, 0},  {false, 0.25f, 15}, {false, 1.0f, 60},
        {false, 1.5f, 40}, {false, 2.5f, 20}, // past the last key: held
        {false, 7.0f, 20},                    // past the end: held
        {true, 2.5f, 10},  // halfway round from the last key (20) to the first (0)
        {true, 3.25f, 15}, // second pass
        {true, 7.5f, 40},  // 7.5 wraps to 1.5
    };
    for (const Case& c : cases) {
        AnimationClip clip = swing(c.loop);
        Quat q;
        ASSERT_TRUE(clip.sampleRotation(clip.findChannel("Hip"), c.time, q));
        EXPECT_LT(degreesBetween(q, math::euler(c.degreesX, 0, 0)), 0.05f)
            << "loop " << c.loop << " at " << c.time;
    }
}

TEST(AnimationClip, PositionsLerpAndRotationsTakeTheShortWay) {
    AnimationClip c("turn");
    // As numbers the keys are 340 degrees apart, but only 20 the short way.
    c.rotationKey("Root", 0.0f, Vec3(0, 170, 0))
        .rotationKey("Root", 1.0f, Vec3(0, -170, 0))
        .positionKey("Root", 0.0f, Vec3(0, 0, 0))
        .positionKey("Root", 1.0f, Vec3(2, 4, 0));
    int ch = c.findChannel("Root");
    Quat q;
    Vec3 p;
    ASSERT_TRUE(c.sampleRotation(ch, 0.5f, q));
    ASSERT_TRUE(c.samplePosition(ch, 0.25f, p));
    EXPECT_LT(degreesBetween(q, math::euler(0, 180, 0)), 0.05f) << "through 180, not through 0";
    EXPECT_NEAR(p.x, 0.5f, 1e-5);
    EXPECT_NEAR(p.y, 1.0f, 1e-5);
    EXPECT_FLOAT_EQ(c.length(), 1.0f);
}

TEST(AnimationClip, ReplacesKeysAtTheSameTimeAndRefusesBadOnes) {
    AnimationClip c("bad");
    // Five calls are refused: the negative, NaN and infinite times, the NaN angle and the negative
    // length. The second key at 0 s replaces the first and counts as no problem.
    c.rotationKey("Hip", 0.0f, Vec3(10, 0, 0))
        .rotationKey("Hip", 0.0f, Vec3(30, 0, 0))
        .rotationKey("Hip", -1.0f, Vec3(0, 0, 0))
        .rotationKey("Hip", NAN, Vec3(0, 0, 0))
        .rotationKey("Hip", 1.0f, Vec3(NAN, 0, 0))
        .positionKey("Hip", INFINITY, Vec3(0, 0, 0))
        .setLength(-2.0f);
    const auto& ch = c.channels().at(0);
    ASSERT_EQ(ch.rotations.size(), 1u);
    EXPECT_LT(degreesBetween(ch.rotations[0].value, math::euler(30, 0, 0)), 0.05f);
    EXPECT_TRUE(ch.positions.empty());
    EXPECT_EQ(c.problems().size(), 5u);
    EXPECT_FLOAT_EQ(c.length(), 0.0f);
    Vec3 p;
    Quat q;
    EXPECT_FALSE(c.samplePosition(0, 0.0f, p)) << "no position keys";
    EXPECT_FALSE(c.sampleRotation(3, 0.0f, q)) << "no such channel";
}
