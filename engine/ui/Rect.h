#pragma once
// An axis-aligned rectangle in screen pixels: (x, y) is the bottom-left
// corner, y grows upward (the engine's screen convention).
#include "engine/math/Math.h"

namespace qv {

struct Rect {
    float x = 0, y = 0, width = 0, height = 0;

    float xMax() const { return x + width; }
    float yMax() const { return y + height; }
    Vec2 center() const { return Vec2(x + width * 0.5f, y + height * 0.5f); }
    bool contains(Vec2 p) const {
        return p.x >= x && p.x < x + width && p.y >= y && p.y < y + height;
    }

    // A rectangle given from the top-left corner of a screen `screenHeight` tall.
    static Rect fromTopLeft(float left, float top, float width, float height, float screenHeight) {
        return Rect{left, screenHeight - top - height, width, height};
    }

    friend bool operator==(const Rect&, const Rect&) = default;
};

} // namespace qv
