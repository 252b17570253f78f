// The cable part template's physical values hold the three promises of a
// cable: a gentle sag, a quick settle, and no tearing under a landing.
#include "StageRow.h"

#include "game/stage/CableMeasure.h"

#include "engine/physics/Rigidbody.h"
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <gtest/gtest.h>

using namespace stage_test;

namespace {

struct Span {
    float length; // between tower feet
    float yaw;    // heading of the row, degrees
    float climb;  // foot height of the far tower
};

StageData twoTowers(const Span& s) {
    float horiz = std::sqrt(s.length * s.length - s.climb * s.climb);
    float a = s.yaw * qv::kDeg2Rad;
    return rowData(
        {qv::Vec3(3, 0, 5), qv::Vec3(3 + horiz * std::sin(a), s.climb, 5 + horiz * std::cos(a))});
}

} // namespace

TEST(CableTuning, SixCablesOfATowerSagGentlyAndSettleWithinTwoSeconds) {
    const Span spans[] = {{12, 0, 0}, {18, 90, 3}, {24, 200, 0}, {30, 37, 4}, {30, 270, 0}};
    for (const Span& s : spans) {
        Row row(twoTowers(s));
        row.lay();
        float settledAt = -1;
        for (int frame = 1; frame <= 120 && settledAt < 0; ++frame) {
            row.tick();
            if (row.towerSpeed(0) <= 2.0f) settledAt = static_cast<float>(frame) * kDt;
        }
        std::string what = fmt::format("span {} heading {} climb {}", s.length, s.yaw, s.climb);
        EXPECT_GT(settledAt, 0.0f) << what << ": still " << row.towerSpeed(0) << " after 2 s";
        for (int slot = 0; slot < 6; ++slot) {
            CableShape shape = measureCable(row.cable(0, slot));
            EXPECT_TRUE(shape.finite) << what;
            EXPECT_GE(shape.sagPercent, 2.0f) << what << " slot " << slot;
            EXPECT_LE(shape.sagPercent, 10.0f) << what << " slot " << slot;
        }
    }
}

TEST(CableTuning, LandingKickOnEveryPartLeavesTheJointsClosed) {
    for (float length : {12.0f, 30.0f}) {
        Row row(twoTowers({length, 0, 0}));
        row.lay();
        row.run(2.0f);
        // Play starts: every cable frozen, then the one landed on released.
        row.tower(0).cablesFix(true);
        row.tick();
        CableCtrl& cable = row.cable(0, 1);
        cable.cablesFix(false);
        float worst = 0;
        for (int k = 0; k < 30; ++k) {
            cable.calcCableWeit((static_cast<float>(k) + 0.5f) / 30.0f, 400, 0);
            row.run(1.0f);
            CableShape shape = measureCable(cable);
            ASSERT_TRUE(shape.finite) << "span " << length << " part " << k;
            worst = std::max(worst, shape.worstJointGap);
            EXPECT_LE(shape.worstJointGap, 0.05f) << "span " << length << " part " << k;
        }
        EXPECT_GT(worst, 0.0f);
    }
}

// The landing cable answers the kick: it dips, is thrown back up past where
// it hung and swings out over a few seconds, closed at every joint.
TEST(CableTuning, ALandingKickSetsTheCableSwinging) {
    for (float length : {12.0f, 19.0f, 30.0f}) {
        Row row(twoTowers({length, 0, 0}));
        row.lay();
        row.run(2.0f);
        row.tower(0).cablesFix(true);
        row.tick();
        CableCtrl& cable = row.cable(0, 1);
        cable.cablesFix(false);
        row.tick();
        CableSwing swing = measureKick(cable, 0.3f, 400, [&] { row.tick(); });
        std::string what = fmt::format("span {}: dip {:.3f}, back up {:.3f}, still after {}",
                                       length, swing.dip, swing.riseBack, swing.stillAfter);
        ASSERT_TRUE(swing.finite) << what;
        EXPECT_GE(swing.dip, 0.05f) << what;
        EXPECT_GE(swing.riseBack, 0.08f) << what;
        EXPECT_GE(swing.stillAfter, 150) << what;
        EXPECT_LE(swing.stillAfter, 480) << what;
        EXPECT_LE(measureCable(cable).worstJointGap, 0.05f) << what;
    }
}
