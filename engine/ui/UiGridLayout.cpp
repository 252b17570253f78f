/*
 * Rebuilds the grid from scratch on each call: it collects the active children that have a UiRect,
 * sizes the block, then sets their anchors, position and size through place(). Values set by hand
 * on those rectangles are therefore overwritten at the next layout.
 */
#include "engine/ui/UiGridLayout.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiRect.h"

#include <algorithm>
#include <vector>

namespace qv {

void UiGridLayout::apply() {
    std::vector<UiRect*> cells;
    for (Transform* c : transform().children()) {
        GameObject& g = c->gameObject();
        if (!g.activeSelf() || g.destroyRequested()) continue;
        if (UiRect* r = g.getComponent<UiRect>()) cells.push_back(r);
    }
    if (cells.empty()) return;
    const int cols = std::max(1, columns);
    const int count = static_cast<int>(cells.size());
    // Rounds up: 5 cells in 2 columns make (5 + 1) / 2 = 3 rows.
    const int rows = (count + cols - 1) / cols;
    const int usedCols = std::min(cols, count);
    // The block's size, then each cell's centre from the block's centre (y up).
    const Vec2 block(
        static_cast<float>(usedCols) * cellSize.x + static_cast<float>(usedCols - 1) * spacing.x,
        static_cast<float>(rows) * cellSize.y + static_cast<float>(rows - 1) * spacing.y);
    for (int i = 0; i < count; ++i) {
        const int col = i % cols, row = i / cols;
        // Two columns 200 wide with spacing 16 make a block of 416, with centres at x -108 and
        // 108.
        Vec2 centre(-block.x * 0.5f + cellSize.x * 0.5f +
                        static_cast<float>(col) * (cellSize.x + spacing.x),
                    block.y * 0.5f - cellSize.y * 0.5f -
                        static_cast<float>(row) * (cellSize.y + spacing.y));
        cells[static_cast<size_t>(i)]->place(Vec2(0.5f, 0.5f), centre, cellSize);
    }
}

} // namespace qv
