#include "engine/platform/ResolutionGovernor.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace qv;

namespace {

struct Change {
    double atMs;
    double scale;
    std::string reason;
};

// Frames for `seconds`, each coming `interval(scale)` ms after the one before;
// the scale changes and when they came.
std::vector<Change> run(ResolutionGovernor& g, double seconds,
                        const std::function<double(double)>& interval, double& clockMs) {
    std::vector<Change> changes;
    const double end = clockMs + seconds * 1000.0;
    while (clockMs < end) {
        const double dt = interval(g.scale());
        clockMs += dt;
        if (g.frame(dt)) changes.push_back({clockMs, g.scale(), g.stepReason()});
    }
    return changes;
}

constexpr double kFrame60 = 1000.0 / 60;

} // namespace

// Whatever the frames do, the scale stays between one pixel per CSS pixel
// and the device's ratio, moves a step at a time, and only moves the way the
// frames ask: down after late frames, up after frames on time.
TEST(ResolutionGovernor, StepsOnlyWhereTheFramesSayAndStaysInItsRange) {
    struct Case {
        const char* what;
        double top;
        std::function<double(double)> interval;
        double endScale;
    };
    const Case cases[] = {
        {"on time at 60 Hz", 2.625, [](double) { return kFrame60; }, 2.625},
        {"on time at 120 Hz", 3.0, [](double) { return kFrame60 / 2; }, 3.0},
        {"late from the first frame on", 2.625, [](double) { return 45.0; }, 1.0},
        {"late at any scale, a ratio-1 screen", 1.0, [](double) { return 45.0; }, 1.0},
        {"every other frame missed", 2.0, [](double) { return 2 * kFrame60 + 1; }, 1.0},
        {"one late frame in twenty", 2.625,
         [n = 0](double) mutable { return ++n % 20 == 0 ? 3 * kFrame60 : kFrame60; }, 2.625},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ResolutionGovernor g(c.top);
        double clock = 0, last = g.scale();
        for (const Change& ch : run(g, 60, c.interval, clock)) {
            EXPECT_GE(ch.scale, 1.0);
            EXPECT_LE(ch.scale, c.top);
            const bool down = ch.scale < last;
            EXPECT_EQ(ch.reason, down ? "frames late" : "frames on time");
            const double ratio = down ? ch.scale / last : last / ch.scale;
            EXPECT_GE(ratio, ResolutionGovernor::kStep - 1e-9) << "more than a step at once";
            last = ch.scale;
        }
        EXPECT_DOUBLE_EQ(g.scale(), c.endScale);
    }
}

// Late frames for a second take a step down; each further late second another,
// down to one pixel per CSS pixel and no further.
TEST(ResolutionGovernor, LateFramesStepDownOnceASecondToOnePixelPerCssPixel) {
    ResolutionGovernor g(2.625);
    double clock = 0;
    std::vector<Change> changes = run(
        g, 20, [](double) { return 40.0; }, clock);
    const double expected[] = {2.1, 1.68, 1.344, 1.0752, 1.0};
    ASSERT_EQ(changes.size(), std::size(expected));
    for (size_t i = 0; i < changes.size(); ++i) {
        EXPECT_NEAR(changes[i].scale, expected[i], 1e-9);
        EXPECT_NEAR(changes[i].atMs, 1000.0 * (i + 1), 40.0);
    }
}

// A phone that holds its frames only up to some scale: the governor settles
// below it, and each failed try above it makes the next one wait twice as
// long, up to the longest wait, so it never flickers between the two.
TEST(ResolutionGovernor, AScaleThatDoesNotFitIsTriedLessAndLessOften) {
    ResolutionGovernor g(2.625);
    double clock = 0;
    auto fits = [](double scale) { return scale < 1.5 ? kFrame60 : 40.0; };
    std::vector<Change> changes = run(g, 200, fits, clock);
    std::vector<double> waits; // from each step down to 1.344 to the next try
    for (size_t i = 1; i < changes.size(); ++i)
        if (changes[i].scale > changes[i - 1].scale)
            waits.push_back(changes[i].atMs - changes[i - 1].atMs);
    ASSERT_GE(waits.size(), 5u);
    EXPECT_NEAR(waits[0], ResolutionGovernor::kFirstWaitMs, 100);
    for (size_t i = 1; i < waits.size(); ++i)
        EXPECT_NEAR(waits[i], std::min(waits[i - 1] * 2, ResolutionGovernor::kLongestWaitMs), 1100);
    EXPECT_NEAR(g.scale(), 1.344, 1e-9);
}

// Frames on time again after a slow spell: back up a step every few seconds
// to the device's ratio. A hidden page (no frames for seconds) is no late
// frame.
TEST(ResolutionGovernor, OnTimeAgainStepsBackUpAndAHiddenPageIsNotLate) {
    ResolutionGovernor g(2.0);
    double clock = 0;
    run(
        g, 3.5, [](double) { return 50.0; }, clock);
    EXPECT_LT(g.scale(), 2.0);
    g.frame(8000.0); // the page was hidden for 8 s
    std::vector<Change> up = run(
        g, 30, [](double) { return kFrame60; }, clock);
    ASSERT_FALSE(up.empty());
    EXPECT_DOUBLE_EQ(g.scale(), 2.0);
    for (size_t i = 0; i < up.size(); ++i) {
        EXPECT_EQ(up[i].reason, "frames on time");
        if (i > 0) {
            EXPECT_GT(up[i].scale, up[i - 1].scale);
        }
    }

    ResolutionGovernor hidden(2.0);
    for (int i = 0; i < 20; ++i) {
        hidden.frame(kFrame60);
        hidden.frame(5000.0);
    }
    EXPECT_DOUBLE_EQ(hidden.scale(), 2.0);
}

// A frame late for the game's own work (a stage being built: the world's
// tick alone longer than a display frame) is no reason for fewer pixels;
// frames late with little work of their own are.
TEST(ResolutionGovernor, FramesLateForTheirOwnWorkAreNotJudged) {
    struct Case {
        const char* name;
        double workMs; // of every 45 ms frame
        bool stepsDown;
    };
    const Case cases[] = {
        {"the work is most of the frame", 40.0, false},
        {"the work is just over a display frame", 18.0, false},
        {"the work fits a display frame: the pixels are late", 15.0, true},
        {"little work of its own", 3.0, true},
    };
    for (const Case& c : cases) {
        ResolutionGovernor g(2.625);
        for (int i = 0; i < 100; ++i) // 4.5 s
            g.frame(45.0, c.workMs);
        EXPECT_EQ(g.scale() < 2.625, c.stepsDown) << c.name << ": scale " << g.scale();
    }

    // Busy frames between frames on time leave the seconds on time: after a
    // slow spell the scale still steps back up through a load's frames.
    ResolutionGovernor g(2.0);
    double clock = 0;
    run(
        g, 3.5, [](double) { return 50.0; }, clock);
    const double low = g.scale();
    ASSERT_LT(low, 2.0);
    for (int i = 0; i < 2000; ++i)
        g.frame(i % 3 == 0 ? 60.0 : kFrame60, i % 3 == 0 ? 55.0 : 2.0);
    EXPECT_GT(g.scale(), low);
}
