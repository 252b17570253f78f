#include "engine/platform/FramePacer.h"

#include <gtest/gtest.h>

using namespace qv;

// Whatever a frame took, the sleep the pacer asks for plus the overshoot it
// expects never carries the frame past its budget, and a frame with a whole
// millisecond or more to spare does sleep.
TEST(FramePacer, AFrameThatFitsItsBudgetIsNotSleptPastIt) {
    FramePacer pacer(60);
    for (double overshoot : {0.0, 0.26, 0.9}) {
        for (int i = 0; i < 200; ++i)
            pacer.slept(4, 4.0 + overshoot);
        for (double spent = 0.0; spent < 17.0; spent += 0.05) {
            const int sleep = pacer.sleepFor(spent);
            const double done = spent + (sleep > 0 ? sleep + overshoot : 0.0);
            SCOPED_TRACE(::testing::Message() << "overshoot " << overshoot << " spent " << spent);
            EXPECT_GE(sleep, 0);
            if (spent <= pacer.budgetMs()) {
                EXPECT_LE(done, pacer.budgetMs() + 0.01);
            }
            if (spent + overshoot + 1.05 <= pacer.budgetMs()) {
                EXPECT_GT(sleep, 0);
            }
        }
    }
}

// One sleep the scheduler stretched by several milliseconds moves the
// estimate a little, not the rate of every frame after it; no cap, no sleep.
TEST(FramePacer, OneLongSleepDoesNotThrowTheEstimate) {
    FramePacer pacer(60);
    for (int i = 0; i < 100; ++i)
        pacer.slept(4, 4.25);
    pacer.slept(4, 9.0);
    EXPECT_LT(pacer.overshootMs(), 0.5);
    EXPECT_EQ(pacer.sleepFor(12.0), 4);

    FramePacer flatOut(0);
    EXPECT_EQ(flatOut.sleepFor(0.0), 0);
}
