// The recorded run's two questions: where was the runner at this clock, and
// when did it pass this tower.
#include "game/race/GhostRun.h"

#include <gtest/gtest.h>

namespace {

GhostSample at(float time, float distance, uint8_t slot = 0, qv::Vec3 hips = qv::Vec3(0),
               float yaw = 0, uint8_t clip = GhostRun::Run) {
    GhostSample s;
    s.time = time;
    s.distance = distance;
    s.slot = slot;
    s.hipsPosition = hips;
    s.hipsRotation = qv::math::euler(0, yaw, 0);
    s.clip = clip;
    return s;
}

} // namespace

TEST(GhostRun, ThePoseBetweenSamplesIsInterpolatedAndHeldAtTheEnds) {
    GhostRun run;
    EXPECT_FALSE(run.poseAt(1.0f));
    run.add(at(0.0f, 10, 0, qv::Vec3(0, 0, 0), 0, GhostRun::Run));
    run.add(at(0.05f, 11, 0, qv::Vec3(2, 0, 4), 90, GhostRun::Jump001));
    run.add(at(0.10f, 12, 1, qv::Vec3(4, 0, 8), 90, GhostRun::Jump001));

    auto mid = run.poseAt(0.025f);
    ASSERT_TRUE(mid);
    EXPECT_NEAR(mid->distance, 10.5f, 1e-4f);
    EXPECT_NEAR(mid->hipsPosition.x, 1.0f, 1e-4f);
    EXPECT_NEAR(mid->hipsPosition.z, 2.0f, 1e-4f);
    EXPECT_NEAR(qv::math::toEuler(mid->hipsRotation).y, 45.0f, 0.01f);
    EXPECT_EQ(mid->clip, GhostRun::Run) << "the clip is the earlier sample's";

    // Before the first sample and after the last the ghost stands still.
    EXPECT_EQ(run.poseAt(-1.0f)->distance, 10.0f);
    EXPECT_EQ(run.poseAt(5.0f)->distance, 12.0f);
    EXPECT_EQ(run.poseAt(5.0f)->slot, 1);
}

TEST(GhostRun, ATowerIsPassedWhereTheDistanceReachesItOnTheSlotOfTheMoment) {
    // Tower distances by slot: slot 1's lies 2 units further on.
    const std::vector<float> tower{20, 22, 20, 20, 20, 20};
    struct Case {
        const char* what;
        std::vector<GhostSample> samples;
        std::optional<float> expected;
    } cases[] = {
        {"straight through", {at(0, 10), at(1, 18), at(2, 22)}, 1.5f},
        {"exactly on it", {at(0, 10), at(1, 20)}, 1.0f},
        {"never got there", {at(0, 10), at(1, 19.9f)}, std::nullopt},
        {"already past at the first sample", {at(3, 25), at(4, 30)}, 3.0f},
        // A jump to slot 1 lands at 21, still short of that slot's 22.
        {"short on the new slot", {at(0, 19), at(1, 21, 1), at(2, 23, 1)}, 1.5f},
        // From 1 short on slot 1 to 1.5 past on slot 0: the gap closes 40 % of the way.
        {"past on the new slot", {at(0, 19, 1), at(1, 21, 1), at(2, 21.5f, 0)}, 1.4f},
        {"running back and on again", {at(0, 19), at(1, 18), at(2, 21)}, 1.0f + 2.0f / 3.0f},
        {"a slot the row does not have", {at(0, 10, 7), at(1, 30, 7)}, std::nullopt},
    };
    for (const Case& c : cases) {
        GhostRun run;
        for (const GhostSample& s : c.samples)
            run.add(s);
        auto t = run.timeAtTower(tower);
        ASSERT_EQ(t.has_value(), c.expected.has_value()) << c.what;
        if (t) {
            EXPECT_NEAR(*t, *c.expected, 1e-5f) << c.what;
        }
    }
}
