#include "engine/render/ViewFade.h"

#include <algorithm>

namespace qv {

// Mirrors the fade in the renderer's mesh shader.
float ViewFade::zoneDistance(Vec3 p, Vec3 eye, std::optional<Vec3> focus) const {
    float d = nearCamera > 0.0f ? glm::length(p - eye) - nearCamera : kOutside;
    if (focus) {
        if (aroundSight > 0.0f) {
            Vec3 ab = *focus - eye;
            float t =
                std::clamp(glm::dot(p - eye, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
            d = std::min(d, glm::length(p - (eye + ab * t)) - aroundSight);
        }
        if (nearFocus > 0.0f) d = std::min(d, glm::length(p - *focus) - nearFocus);
    }
    return d;
}

float ViewFade::opacity(Vec3 p, Vec3 eye, std::optional<Vec3> focus) const {
    if (!enabled) return 1.0f;
    return std::clamp(zoneDistance(p, eye, focus) / std::max(softness, 1e-3f), 0.0f, 1.0f);
}

bool ViewFade::reaches(Vec3 center, float radius, Vec3 eye, std::optional<Vec3> focus) const {
    // No point of the sphere is more than `radius` nearer a zone than its centre.
    return enabled && zoneDistance(center, eye, focus) < std::max(softness, 1e-3f) + radius;
}

} // namespace qv
