#pragma once
// Small images made in code for the UI and effects: discs, rings, soft glows,
// rounded panels, gradients and streaks. White unless a colour is given, so a
// tint colours them.
#include "engine/math/Math.h"
#include "engine/render/Image.h"

#include <memory>

namespace qv {

class Sprites {
public:
    // A filled disc with a soft one-pixel rim.
    static std::shared_ptr<Image> circle(int diameter);
    // A ring `thickness` pixels wide.
    static std::shared_ptr<Image> ring(int diameter, float thickness);
    // Opaque in the middle fading to nothing at the rim (flashes, sparks).
    static std::shared_ptr<Image> glow(int diameter);
    // A panel with rounded corners.
    static std::shared_ptr<Image> roundedRect(int width, int height, float radius);
    // Top colour to bottom colour.
    static std::shared_ptr<Image> verticalGradient(int width, int height, Color top, Color bottom);
    // A horizontal streak, thick and opaque on the left, thinning and fading to
    // the right (speed lines).
    static std::shared_ptr<Image> streak(int length, int thickness);
};

} // namespace qv
