/*
 * Checks the two text forms of a time: the clock with minutes, which cuts off below a hundredth,
 * and the signed difference, which rounds and stays in seconds.
 */
#include "game/flow/TimeFormat.h"

#include <cmath>
#include <gtest/gtest.h>
#include <limits>

namespace {

TEST(TimeFormat, MinutesSecondsAndHundredthsFromSinglePrecision) {
    struct Case {
        float seconds;
        const char* shown;
    };
    // 65.43 is 6543 hundredths: one minute takes 6000 and leaves 5.43 seconds, shown with two
    // digits as 05.43.
    const Case cases[] = {
        {65.43f, "1:05.43"},
        {5.0f, "0:05.00"},
        {3600.0f, "60:00.00"}, // minutes are not capped at two digits
        {59.999f, "0:59.99"},  // truncated, never rounded up
        {0.0f, "0:00.00"},
        {0.29f, "0:00.29"}, // in double precision these would lose a hundredth
        {4.35f, "0:04.35"},
        {599.5f, "9:59.50"},
        {6039.99f, "100:39.99"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatTime(c.seconds), c.shown) << c.seconds;
}

TEST(TimeFormat, TimesThatCannotBeShownGiveTheEmptyClock) {
    // 3.0e7 is finite, but it makes 3e9 hundredths, more than a 32-bit int can hold.
    const float cases[] = {std::numeric_limits<float>::quiet_NaN(),
                           std::numeric_limits<float>::infinity(), 3.0e7f};
    for (float t : cases)
        EXPECT_EQ(formatTime(t), "--:--.--") << t;
}

TEST(TimeFormat, DifferencesCarryTheirSignAndRoundToTheHundredth) {
    struct Case {
        float seconds;
        const char* shown;
    };
    // The sign follows the rounded value: -0.004 becomes 0.00 without a minus, while 0.996 rounds
    // up to +1.00.
    const Case cases[] = {
        {-0.42f, "-0.42"}, {1.1f, "+1.10"},      {75.2f, "+75.20"},
        {-0.004f, "0.00"}, {0.004f, "0.00"},     {0.0f, "0.00"},
        {0.996f, "+1.00"}, {-12.345f, "-12.35"}, {std::numeric_limits<float>::quiet_NaN(), "--.--"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(formatTimeDifference(c.seconds), c.shown) << c.seconds;
}

} // namespace
