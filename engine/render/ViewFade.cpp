#include "engine/render/ViewFade.h"

#include <algorithm>

namespace qv {

// Mirrors the fade in the renderer's mesh shader.
float ViewFade::opacity(Vec3 p, Vec3 eye, std::optional<Vec3> focus) const {
    if (!enabled) return 1.0f;
    constexpr float kFar = 1e9f;
    float d = nearCamera > 0.0f ? glm::length(p - eye) - nearCamera : kFar;
    if (focus) {
        if (aroundSight > 0.0f) {
            Vec3 ab = *focus - eye;
            float t =
                std::clamp(glm::dot(p - eye, ab) / std::max(glm::dot(ab, ab), 1e-6f), 0.0f, 1.0f);
            d = std::min(d, glm::length(p - (eye + ab * t)) - aroundSight);
        }
        if (nearFocus > 0.0f) d = std::min(d, glm::length(p - *focus) - nearFocus);
    }
    return std::clamp(d / std::max(softness, 1e-3f), 0.0f, 1.0f);
}

} // namespace qv
