#pragma once
// Lays the children of its object out in a grid, in child order: rows from
// the top, `columns` cells per row, each cell `cellSize` reference units with
// `spacing` between them, the whole block centred in the parent rectangle.
// Children made later (a list filled at run time) take their places at the
// next layout, which runs when the object is enabled and after every frame.
// Inactive children are skipped, so the visible ones close up.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace qv {

class UiGridLayout : public Component {
public:
    int columns = 2;
    Vec2 cellSize{200, 100};
    Vec2 spacing{16, 16};

    // Places the children now.
    void apply();

    void onEnable() override { apply(); }
    void lateUpdate() override { apply(); }
};

} // namespace qv
