#include "game/content/UprightDecoration.h"

#include "engine/core/GameObject.h"
#include "engine/math/Math.h"

#include <cmath>

void UprightDecoration::lateUpdate() {
    qv::Transform* part = transform().parent();
    if (!part) return;
    // The link's own y runs along the cable; face along it, level.
    qv::Vec3 along = part->rotation() * qv::Vec3(0, 1, 0);
    along.y = 0;
    if (glm::length(along) < 1e-4f) return;
    transform().setRotation(qv::math::lookRotation(along));
}
