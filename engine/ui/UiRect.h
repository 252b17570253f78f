#pragma once
// Where a UI element sits inside its parent element (or the screen, for a
// canvas's children), in reference units:
//
//   anchorMin / anchorMax  fractions of the parent rectangle (0..1, from the
//                          bottom left); apart, the element stretches with it
//   sizeDelta              size added to the anchored span (the whole size when
//                          both anchors are equal)
//   pivot                  the element's own reference point (0..1)
//   anchoredPosition       offset of the pivot from the anchors' point
//
// The object's local scale (x, y) scales the element about its pivot, so a
// tween can pop a panel in.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/ui/Rect.h"

namespace qv {

class UiRect : public Component {
public:
    Vec2 anchorMin{0.5f, 0.5f};
    Vec2 anchorMax{0.5f, 0.5f};
    Vec2 pivot{0.5f, 0.5f};
    Vec2 anchoredPosition{0, 0};
    Vec2 sizeDelta{100, 100};

    // Fills the parent, inset by `insetMin` (left, bottom) and `insetMax`
    // (right, top) reference units.
    void stretch(Vec2 insetMin = Vec2(0), Vec2 insetMax = Vec2(0));
    // A fixed size with its centre at `position` from the anchor point `anchor`.
    void place(Vec2 anchor, Vec2 position, Vec2 size);

    // The rectangle in pixels, given the parent's rectangle in pixels and the
    // canvas scale (pixels per reference unit).
    Rect resolve(const Rect& parent, float scale) const;
};

} // namespace qv
