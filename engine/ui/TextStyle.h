#pragma once
// How a text is set: size, colour, alignment inside its box, line spacing.
#include "engine/math/Math.h"

namespace qv {

enum class TextAlign { Left, Center, Right };
enum class TextVerticalAlign { Top, Middle, Bottom };

struct TextStyle {
    float size = 24.0f; // pixels (the em size)
    Color color{1, 1, 1, 1};
    TextAlign align = TextAlign::Left;
    TextVerticalAlign verticalAlign = TextVerticalAlign::Top;
    float lineSpacing = 1.0f; // multiple of the font's line height

    friend bool operator==(const TextStyle&, const TextStyle&) = default;
};

} // namespace qv
