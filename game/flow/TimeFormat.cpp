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

std::string formatTimeDifference(float seconds) {
    if (!std::isfinite(seconds) || std::fabs(seconds) >= 21474836.0f) return "--.--";
    // Rounded to the hundredth; a difference that rounds to nothing has no sign.
    long hundredths = std::lround(static_cast<double>(seconds) * 100.0);
    if (hundredths == 0) return "0.00";
    long a = std::labs(hundredths);
    return fmt::format("{}{}.{:02}", hundredths < 0 ? '-' : '+', a / 100, a % 100);
}

qv::Color timeDifferenceColor(float seconds) {
    std::string text = formatTimeDifference(seconds);
    if (text[0] == '-') return qv::Color{0.35f, 0.95f, 0.45f, 1};
    if (text[0] == '+') return qv::Color{1.0f, 0.38f, 0.30f, 1};
    return qv::Color{1, 1, 1, 1};
}
