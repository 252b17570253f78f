#include "engine/platform/FrameTimeLimit.h"

#include <gtest/gtest.h>

using namespace qv;

// Only a frame after a heavy tick is cut, and only down to two fixed steps;
// a light tick lets the next frame have all its time again.
TEST(FrameTimeLimit, AFrameAfterAHeavyTickGetsAtMostTwoSteps) {
    struct Case {
        double lastTickMs;
        float realDt, given;
    };
    const float two = 2.0f / 60;
    const Case cases[] = {
        {0.0, 0.050f, 0.050f},  // the first frame: nothing known
        {5.0, 0.050f, 0.050f},  // a light tick in a slow frame (drawing took the time)
        {30.0, 0.1f, 0.1f},     // two steps' work: the next frame may catch up
        {34.0, 0.050f, two},    // heavy: two steps
        {40.0, 0.020f, 0.020f}, // heavy, but the next frame came soon
        {40.0, two, two},       {300.0, 0.333f, two},
    };
    for (const Case& c : cases) {
        FrameTimeLimit limit;
        limit.tickTook(c.lastTickMs);
        EXPECT_FLOAT_EQ(limit.frameTime(c.realDt), c.given) << c.lastTickMs << " ms, " << c.realDt;
    }
    FrameTimeLimit limit;
    limit.tickTook(40.0);
    limit.tickTook(3.0);
    EXPECT_FLOAT_EQ(limit.frameTime(0.1f), 0.1f) << "light again";
}
