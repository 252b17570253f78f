#include "game/content/stage/UprightDecoration.h"

#include "engine/core/GameObject.h"

#include <cmath>
#include <cstring>

namespace {

bool sameBits(const qv::Quat& a, const qv::Quat& b) {
    return std::memcmp(&a, &b, sizeof(qv::Quat)) == 0;
}

} // namespace

void UprightDecoration::lateUpdate() {
    qv::Transform* part = transform().parent();
    if (!part) return;
    qv::Quat partRotation = part->rotation();
    if (settled_ && sameBits(partRotation, partRotation_) &&
        sameBits(transform().localRotation(), localRotation_))
        return; // nothing turned since the last pass, which left us as we would be left
    // The link's own y runs along the cable; face along it, level.
    qv::Vec3 along = partRotation * qv::Vec3(0, 1, 0);
    along.y = 0;
    if (glm::length(along) >= 1e-4f) transform().setRotation(qv::math::lookRotation(along));
    settled_ = true;
    partRotation_ = partRotation;
    localRotation_ = transform().localRotation();
}
