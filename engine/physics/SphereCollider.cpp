/*
 * Stores a sphere's radius and calls shapeChanged() when it really differs.
 */
#include "engine/physics/SphereCollider.h"

namespace qv {

void SphereCollider::setRadius(float r) {
    if (r == radius_) return;
    radius_ = r;
    shapeChanged();
}

} // namespace qv
