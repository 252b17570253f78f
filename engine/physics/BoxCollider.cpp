/*
 * Stores the box size, calling shapeChanged() only when it differs.
 */
#include "engine/physics/BoxCollider.h"

namespace qv {

void BoxCollider::setSize(Vec3 s) {
    if (s == size_) return;
    size_ = s;
    shapeChanged();
}

} // namespace qv
