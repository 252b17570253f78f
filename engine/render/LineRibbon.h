#pragma once
// Turns a polyline into a flat strip that keeps facing the camera, the way
// cables are drawn: every point gets two vertices, half the width to either
// side, across both the line and the direction to the eye.
#include "engine/math/Math.h"

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qv {

class LineRibbon {
public:
    struct Vertex {
        Vec3 position;
        Color color;
    };

    // Appends the strip for `points` (world space) to `vertices` / `indices`.
    // Fewer than two distinct points add nothing.
    static void build(const std::vector<Vec3>& points, float width, Color color, Vec3 eye,
                      std::vector<Vertex>& vertices, std::vector<uint32_t>& indices) {
        build(points.data(), points.size(), width, color, eye, vertices, indices);
    }
    static void build(const Vec3* points, size_t count, float width, Color color, Vec3 eye,
                      std::vector<Vertex>& vertices, std::vector<uint32_t>& indices);
};

} // namespace qv
