#include "engine/render/LineRibbon.h"

#include <cmath>
#include <span>

namespace qv {

namespace {
Vec3 safeNormalize(Vec3 v, Vec3 fallback) {
    float len = glm::length(v);
    return len > 1e-12f ? v / len : fallback;
}

// Any unit vector at right angles to `d`.
Vec3 anyPerpendicular(Vec3 d) {
    Vec3 axis = std::fabs(d.y) < 0.9f ? Vec3(0, 1, 0) : Vec3(1, 0, 0);
    return glm::normalize(glm::cross(d, axis));
}
} // namespace

void LineRibbon::build(const Vec3* input, size_t count, float width, Color color, Vec3 eye,
                       std::vector<Vertex>& vertices, std::vector<uint32_t>& indices) {
    // Repeated points carry no direction; drop them so every tangent is defined.
    // (Into a list kept from call to call: every frame builds hundreds of strips.)
    static thread_local std::vector<Vec3> pts;
    pts.clear();
    for (const Vec3& p : std::span<const Vec3>(input, count)) {
        if (!math::isFinite(p)) continue;
        if (pts.empty() || glm::length(p - pts.back()) > 1e-6f) pts.push_back(p);
    }
    if (pts.size() < 2 || !(width > 0.0f)) return;

    const float half = width * 0.5f;
    const auto base = static_cast<uint32_t>(vertices.size());
    Vec3 lastSide(0);
    for (size_t i = 0; i < pts.size(); ++i) {
        // Tangent: the average direction of the two segments meeting here.
        Vec3 prev = i > 0 ? pts[i] - pts[i - 1] : pts[1] - pts[0];
        Vec3 next = i + 1 < pts.size() ? pts[i + 1] - pts[i] : prev;
        Vec3 t = safeNormalize(safeNormalize(prev, Vec3(0)) + safeNormalize(next, Vec3(0)),
                               safeNormalize(next, Vec3(1, 0, 0)));
        Vec3 toEye = eye - pts[i];
        Vec3 side = glm::cross(t, toEye);
        float len = glm::length(side);
        if (len > 1e-9f) {
            side /= len;
        } else {
            // Looking straight along the line: keep the previous side if there is one.
            side = glm::length(lastSide) > 0.5f ? lastSide : anyPerpendicular(t);
        }
        // Keep the strip from twisting where the side flips sign between points.
        if (glm::length(lastSide) > 0.5f && glm::dot(side, lastSide) < 0.0f) side = -side;
        lastSide = side;
        vertices.push_back({pts[i] - side * half, color});
        vertices.push_back({pts[i] + side * half, color});
    }
    for (uint32_t i = 0; i + 1 < pts.size(); ++i) {
        uint32_t a = base + 2 * i, b = a + 1, c = a + 2, d = a + 3;
        indices.insert(indices.end(), {a, b, c, b, d, c});
    }
}

} // namespace qv
