#include "engine/render/Frustum.h"

namespace qv {

// Each plane is the sum or difference of the clip matrix's last row and one
// of its other rows (a point is inside when -w <= x, y, z <= w).
Frustum Frustum::fromViewProjection(const Mat4& m) {
    auto row = [&](int i) { return Vec4(m[0][i], m[1][i], m[2][i], m[3][i]); };
    const Vec4 w = row(3);
    Frustum f;
    f.planes[0] = w + row(0);
    f.planes[1] = w - row(0);
    f.planes[2] = w + row(1);
    f.planes[3] = w - row(1);
    f.planes[4] = w + row(2);
    f.planes[5] = w - row(2);
    for (Vec4& p : f.planes) {
        float len = glm::length(Vec3(p));
        if (len > 0.0f) p /= len;
    }
    return f;
}

bool Frustum::intersectsSphere(Vec3 c, float radius) const {
    for (const Vec4& p : planes)
        if (glm::dot(Vec3(p), c) + p.w < -radius) return false;
    return true;
}

} // namespace qv
