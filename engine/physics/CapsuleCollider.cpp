/*
 * Stores changed capsule dimensions and reports each through shapeChanged(); setting an equal
 * value returns early, so it causes no shape rebuild.
 */
#include "engine/physics/CapsuleCollider.h"

namespace qv {

void CapsuleCollider::setRadius(float r) {
    if (r == radius_) return;
    radius_ = r;
    shapeChanged();
}

void CapsuleCollider::setHeight(float h) {
    if (h == height_) return;
    height_ = h;
    shapeChanged();
}

void CapsuleCollider::setDirection(int axis) {
    if (axis == direction_) return;
    direction_ = axis;
    shapeChanged();
}

} // namespace qv
