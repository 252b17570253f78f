#include "game/flow/TimeFormat.h"

#include <cmath>
#include <cstdlib>
#include <fmt/format.h>

namespace {

// Two digits at least; a negative value keeps its sign in front ("-05").
std::string twoDigits(int v) {
    return v < 0 ? fmt::format("-{:02}", -v) : fmt::format("{:02}", v);
}

} // namespace

std::string formatTime(float seconds) {
    // t * 100 must fit an int before it is truncated.
    if (!std::isfinite(seconds) || std::fabs(seconds) >= kMaxShownSeconds) return "--:--.--";
    // Kept in float on purpose: the shown digits depend on it.
    const float minutesF = seconds / 60.0f;
    const float hundredthsF = seconds * 100.0f;
    int minutes = static_cast<int>(minutesF);
    int secs = static_cast<int>(seconds) % 60;
    int hundredths = static_cast<int>(hundredthsF) % 100;
    return fmt::format("{}:{}.{}", minutes, twoDigits(secs), twoDigits(hundredths));
}
