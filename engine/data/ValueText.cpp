/*
 * Turns text into integers, floats and sizes, accepting it only when all of it is used. Results
 * are stored after the last check, so a failed parse leaves the caller's variables alone.
 */
#include "engine/data/ValueText.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdlib>

namespace qv {

namespace {

bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f';
}

bool digitsOnly(std::string_view s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

} // namespace

std::string valueTextProblem(std::string_view text, ValueKind kind) {
    if (text.empty()) return "the value is empty";
    if (isSpace(text.front()) || isSpace(text.back())) return "no spaces around the value";
    if (kind == ValueKind::Number && text.front() == '+') return "no '+' in front of a number";
    return "";
}

bool parseWholeNumber(std::string_view text, int& out) {
    // A lone "-" leaves no digits and is refused.
    std::string_view digits = text.substr(!text.empty() && text.front() == '-' ? 1 : 0);
    if (!digitsOnly(digits)) return false;
    int v = 0;
    // from_chars reports a number outside int's range through ec.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
    if (ec != std::errc() || end != text.data() + text.size()) return false;
    out = v;
    return true;
}

bool parseFiniteFloat(std::string_view text, float& out) {
    if (!valueTextProblem(text, ValueKind::Number).empty()) return false;
    const std::string s(text); // strtof needs the end of the text marked
    char* end = nullptr;
    // strtof reports overflow such as "1e50" through errno and never clears it, so an older error
    // must be wiped first.
    errno = 0;
    float v = std::strtof(s.c_str(), &end);
    if (errno || end != s.c_str() + s.size() || !std::isfinite(v)) return false;
    out = v;
    return true;
}

bool parseSize(std::string_view text, int& width, int& height) {
    // Splits at the first x; "1x2x3" leaves "2x3" as the height, which digitsOnly() refuses.
    const size_t x = text.find_first_of("xX");
    if (x == std::string_view::npos) return false;
    std::string_view a = text.substr(0, x), b = text.substr(x + 1);
    if (a.size() > 6 || b.size() > 6 || !digitsOnly(a) || !digitsOnly(b)) return false;
    int w = 0, h = 0;
    if (!parseWholeNumber(a, w) || !parseWholeNumber(b, h)) return false;
    width = w;
    height = h;
    return true;
}

} // namespace qv
