/*
 * Accepts a number only when strtof or strtol stops at the terminating NUL without a range error,
 * and leaves the output alone on failure.
 */
#include "app/NumberText.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>

bool parseFiniteFloat(const std::string& s, float& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    // Cleared first because a successful conversion does not reset an old errno.
    errno = 0;
    float v = std::strtof(s.c_str(), &end);
    if (errno || *end != '\0' || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parseWholeNumber(const std::string& s, int& out) {
    if (s.empty()) return false;
    char* end = nullptr;
    errno = 0;
    long v = std::strtol(s.c_str(), &end, 10);
    if (errno || *end != '\0' || v < -2147483647L - 1 || v > 2147483647L) return false;
    out = static_cast<int>(v);
    return true;
}
