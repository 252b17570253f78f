/*
 * Turns a size given as text into a window's width and height. Both numbers must pass the syntax
 * and range checks before either is stored, so a refused size never leaves a half-changed window.
 */
#include "engine/platform/WindowOptions.h"

#include <fmt/format.h>

#include <charconv>

namespace qv {

bool WindowOptions::parseSize(std::string_view text, std::string& error) {
    const size_t x = text.find_first_of("xX");
    auto number = [](std::string_view s, int& out) {
        // Six digits keep the value well within int: 999999 parses and is then refused as too
        // large, while a seventh digit counts as bad syntax.
        if (s.empty() || s.size() > 6) return false;
        for (char c : s)
            if (c < '0' || c > '9') return false;
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), out);
        return ec == std::errc() && end == s.data() + s.size();
    };
    int w = 0, h = 0;
    if (x == std::string_view::npos || !number(text.substr(0, x), w) ||
        !number(text.substr(x + 1), h)) {
        error = fmt::format("window size \"{}\" is not WIDTHxHEIGHT (for example 540x960)", text);
        return false;
    }
    if (w < kMinSize || h < kMinSize) {
        error = fmt::format("window size {}x{} is too small: each side needs at least {} pixels", w,
                            h, kMinSize);
        return false;
    }
    if (w > 16384 || h > 16384) {
        error = fmt::format("window size {}x{} is too large (at most 16384 a side)", w, h);
        return false;
    }
    width = w;
    height = h;
    return true;
}

} // namespace qv
