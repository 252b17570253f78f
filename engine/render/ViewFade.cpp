#include "engine/render/ViewFade.h"

#include <algorithm>

namespace qv {

namespace {

// Distance from `p` to the segment from `a` to `b`.
float segmentDistance(Vec3 p, Vec3 a, Vec3 b) {
    Vec3 ab = b - a;
    float t = std::clamp(glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
    return glm::length(p - (a + ab * t));
}

} // namespace

// Mirrors the fade in the renderer's mesh shader.
float ViewFade::zoneDistance(Vec3 p, Vec3 eye, std::optional<Vec3> focus,
                             std::optional<Vec3> ahead) const {
    float d = nearCamera > 0.0f ? glm::length(p - eye) - nearCamera : kOutside;
    if (focus) {
        if (aroundSight > 0.0f) d = std::min(d, segmentDistance(p, eye, *focus) - aroundSight);
        if (nearFocus > 0.0f) d = std::min(d, glm::length(p - *focus) - nearFocus);
    }
    if (ahead && aroundAhead > 0.0f) d = std::min(d, segmentDistance(p, eye, *ahead) - aroundAhead);
    return d;
}

float ViewFade::opacity(Vec3 p, Vec3 eye, std::optional<Vec3> focus,
                        std::optional<Vec3> ahead) const {
    if (!enabled) return 1.0f;
    return std::clamp(zoneDistance(p, eye, focus, ahead) / std::max(softness, 1e-3f), 0.0f, 1.0f);
}

bool ViewFade::reaches(Vec3 center, float radius, Vec3 eye, std::optional<Vec3> focus,
                       std::optional<Vec3> ahead) const {
    // No point of the sphere is more than `radius` nearer a zone than its centre.
    return enabled && zoneDistance(center, eye, focus, ahead) < std::max(softness, 1e-3f) + radius;
}

} // namespace qv
