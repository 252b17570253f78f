#pragma once
// Clock text as the game shows it, minutes:seconds.hundredths: 65.43 s is
// "1:05.43", 3600 s is "60:00.00". Minutes are not limited to two digits.
#include "engine/math/Math.h"

#include <string>

// The longest time the clock text can show (about 248 days).
inline constexpr float kMaxShownSeconds = 21474836.0f;

// Each part is truncated from a single-precision product or quotient, so
// 59.999 s shows as "0:59.99". A time that is not a finite number of a
// sensible size (beyond about 248 days) shows as "--:--.--".
std::string formatTime(float seconds);

// A difference between two times in seconds with its sign and hundredths,
// rounded: -0.42 is "-0.42", 1.1 is "+1.10", 75.2 is "+75.20"; one that
// rounds to zero is "0.00". Not finite: "--.--".
std::string formatTimeDifference(float seconds);
// The colour a difference is shown in: green ahead (negative), red behind
// (positive), white when it shows as "0.00".
qv::Color timeDifferenceColor(float seconds);
