/*
 * Turns anchors, pivot, offset and size into a pixel rectangle; stretch() and place() are presets
 * for the fields that resolve() reads.
 */
#include "engine/ui/UiRect.h"

#include "engine/core/Transform.h"

namespace qv {

void UiRect::stretch(Vec2 insetMin, Vec2 insetMax) {
    anchorMin = Vec2(0, 0);
    anchorMax = Vec2(1, 1);
    pivot = Vec2(0.5f, 0.5f);
    // The span is the parent's; shrink it by both insets and shift the centre
    // by half their difference.
    sizeDelta = -(insetMin + insetMax);
    // In a parent 100 wide, insets of 10 left and 30 right give width 60 and shift -10, so the
    // element spans 10 to 70.
    anchoredPosition = (insetMin - insetMax) * 0.5f;
}

void UiRect::place(Vec2 anchor, Vec2 position, Vec2 size) {
    anchorMin = anchorMax = anchor;
    pivot = Vec2(0.5f, 0.5f);
    anchoredPosition = position;
    sizeDelta = size;
}

Rect UiRect::resolve(const Rect& parent, float scale) const {
    Vec2 pMin(parent.x + anchorMin.x * parent.width, parent.y + anchorMin.y * parent.height);
    Vec2 pMax(parent.x + anchorMax.x * parent.width, parent.y + anchorMax.y * parent.height);
    Vec2 size = (pMax - pMin) + sizeDelta * scale;
    Vec2 anchorPoint = pMin + (pMax - pMin) * pivot;
    Vec2 pivotAt = anchorPoint + anchoredPosition * scale;
    Vec3 ls = transform().localScale();
    // Scaling the size before the pivot's share is subtracted keeps the pivot still.
    size.x *= ls.x;
    size.y *= ls.y;
    return Rect{pivotAt.x - pivot.x * size.x, pivotAt.y - pivot.y * size.y, size.x, size.y};
}

} // namespace qv
