#include "StageRow.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

using namespace stage_test;

namespace {

// Six towers in a straight, level line along +z with spans 8, 10, 12, 14, 16:
// D = 0, 8, 18, 30, 44, 60 on every slot.
StageData straightRow() {
    return rowData({qv::Vec3(0, 0, 0), qv::Vec3(0, 0, 8), qv::Vec3(0, 0, 18), qv::Vec3(0, 0, 30),
                    qv::Vec3(0, 0, 44), qv::Vec3(0, 0, 60)});
}

} // namespace

TEST(DistanceModel, TablesHoldTheCumulativeStraightLengthOfEverySlot) {
    {
        Row row(rowData({qv::Vec3(0, 0, 0), qv::Vec3(0, 0, 10)}));
        EXPECT_FLOAT_EQ(row.stage->allDistance[0], 10.0f);
        EXPECT_FLOAT_EQ(row.tower(1).distance[0], 10.0f);
        EXPECT_FLOAT_EQ(row.tower(0).distance[0], 0.0f);
    }
    // A bend: the slots on the outside of it run longer than those inside.
    Row row(rowData({qv::Vec3(0, 0, 0), qv::Vec3(0, 0, 20), qv::Vec3(20, 5, 40)}));
    ASSERT_EQ(row.stage->accumulationDistance.size(), 3u);
    for (int s = 0; s < 6; ++s) {
        float d1 = qv::math::distance(row.tower(0).cablePos[s]->transform().position(),
                                      row.tower(1).cablePos[s]->transform().position());
        float d2 = qv::math::distance(row.tower(1).cablePos[s]->transform().position(),
                                      row.tower(2).cablePos[s]->transform().position());
        EXPECT_FLOAT_EQ(row.stage->accumulationDistance[1][s], d1) << s;
        EXPECT_FLOAT_EQ(row.stage->accumulationDistance[2][s], d1 + d2) << s;
        EXPECT_FLOAT_EQ(row.stage->allDistance[s], d1 + d2) << s;
        EXPECT_FLOAT_EQ(row.tower(2).distance[s], d1 + d2) << s;
    }
    // The row bends right: the left slots (3..5) are on the outside.
    EXPECT_GT(row.stage->allDistance[3], row.stage->allDistance[0]);
}

TEST(DistanceModel, DistanceToSpanAndFraction) {
    Row row(straightRow());
    struct Case {
        float d;
        int from;      // current tower
        int span;      // expected start tower of the span
        float percent; // expected fraction
        bool mirrored;
    } cases[] = {
        {0, 0, 0, 0, false},
        {0, 4, 0, 0, false},           // any current tower
        {-2, 2, 0, 0.25f, true},       // before the first tower
        {30, 1, 3, 0, false},          // exactly at a tower: its span, at 0
        {35, 0, 3, 5.0f / 14, false},  // walks forward over towers
        {5, 4, 0, 5.0f / 8, false},    // walks back over towers
        {70, 1, 4, 26.0f / 16, false}, // beyond the end: the last span, above 1
        {62, 4, 4, 14.0f / 16, true},  // past the end from the next-to-last: mirrored
        {50, 5, 4, 6.0f / 16, false},  // from the last tower (searched as N-2)
        {59.999f, 0, 4, 15.999f / 16, false},
    };
    for (const Case& c : cases) {
        StageCtrl::CablePlace p =
            row.stage->calcCableDistance2Percent(2, c.d, &row.towerObject(c.from));
        std::string what = fmt::format("d {} from tower {}", c.d, c.from);
        EXPECT_EQ(p.tower, &row.towerObject(c.span)) << what;
        EXPECT_NEAR(p.percent, c.percent, 1e-5f) << what;
        EXPECT_EQ(p.mirrored, c.mirrored) << what;
    }
}

TEST(DistanceModel, FractionToDistanceAndBack) {
    Row row(straightRow());
    EXPECT_FLOAT_EQ(row.stage->calcCablePercent2Distance(&row.towerObject(2), 4, 0.5f), 24.0f);
    EXPECT_FLOAT_EQ(row.stage->calcCablePercent2Distance(&row.towerObject(5), 4, 0.5f), 60.0f)
        << "the last tower has no span after it";
    for (float f : {0.0f, 0.3f, 0.9f}) {
        float d = row.stage->calcCablePercent2Distance(&row.towerObject(3), 0, f);
        StageCtrl::CablePlace p = row.stage->calcCableDistance2Percent(0, d, &row.towerObject(0));
        EXPECT_EQ(p.tower, &row.towerObject(3));
        EXPECT_NEAR(p.percent, f, 1e-5f);
    }
}

TEST(DistanceModel, AccelerationFollowsSlopeAndSag) {
    // Level span 0..1, then a span down by 5 units (the towers' own heights).
    Row row(rowData({qv::Vec3(0, 5, 0), qv::Vec3(0, 5, 20), qv::Vec3(0, 0, 40)}));
    const StageCtrl& s = *row.stage;
    float d1 = row.tower(1).distance[0], d2 = row.tower(2).distance[0];
    const qv::GameObject* t0 = &row.towerObject(0);
    EXPECT_NEAR(s.calcCableDistance2Velocity(0, 0.0f, t0), 2.0f / 3.0f, 1e-6f);
    EXPECT_NEAR(s.calcCableDistance2Velocity(0, d1 * 0.5f, t0), 0.0f, 1e-6f);
    EXPECT_NEAR(s.calcCableDistance2Velocity(0, d1 - 1e-3f, t0), -2.0f / 3.0f, 1e-3f);
    float mid = d1 + (d2 - d1) * 0.5f;
    EXPECT_NEAR(s.calcCableDistance2Velocity(0, mid, t0), 1.0f / 3.0f, 1e-5f)
        << "a next tower 5 lower adds a third";
}

TEST(DistanceModel, DistanceToPointFollowsTheCable) {
    Row row(straightRow());
    row.lay();
    row.run(0.5f);
    const qv::GameObject* t0 = &row.towerObject(0);
    qv::Vec3 p = row.stage->calcCableDistance2Pos(1, 23.0f, t0);
    qv::Vec3 expected = row.cable(2, 1).calcCablePos(5.0f / 12.0f);
    EXPECT_NEAR(glm::length(p - expected), 0.0f, 1e-5f);
    EXPECT_LT(p.y, row.tower(2).cablePos[1]->transform().position().y) << "it sags";
}
