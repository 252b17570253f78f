#pragma once
// The root of a UI tree. Everything below it is laid out in reference units
// and scaled to the screen: with the default "shrink" scaling, a layout made
// for the reference size fits whole on any screen (portrait phone or
// landscape desktop), and anchors spread it to the edges.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace qv {

class UiCanvas : public Component {
public:
    enum class ScaleMode {
        Shrink,             // the smaller of width and height ratios
        Expand,             // the larger of the two
        MatchWidthOrHeight, // between the two by `match` (0 width, 1 height)
    };

    Vec2 referenceSize{540, 960};
    ScaleMode scaleMode = ScaleMode::Shrink;
    float match = 0.5f;
    // Canvases draw in this order (higher on top); equal orders by creation.
    int sortOrder = 0;

    // Pixels per reference unit on a screen of that size.
    float scaleFor(float screenWidth, float screenHeight) const;

    // Makes sure the world's UI system runs, which lays out and routes presses.
    void awake() override;
};

} // namespace qv
