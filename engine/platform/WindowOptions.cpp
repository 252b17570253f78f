/*
 * Reads a window size from text in three steps, the shared text parser, then the lower and the
 * upper limit, and stores it only when all three pass.
 */
#include "engine/platform/WindowOptions.h"

#include "engine/data/ValueText.h"

#include <fmt/format.h>

namespace qv {

bool WindowOptions::parseSize(std::string_view text, std::string& error) {
    int w = 0, h = 0;
    // The qv:: is needed: inside this member the plain name would find the member itself, which
    // hides the free function.
    if (!qv::parseSize(text, w, h)) {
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
