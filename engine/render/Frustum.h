#pragma once
// The six planes of a camera's view volume, for throwing away what cannot be
// seen before it reaches the GPU.
#include "engine/math/Math.h"

namespace qv {

struct Frustum {
    // (n, d) with n pointing inward and normalised: a point p is inside a
    // plane when dot(n, p) + d >= 0. Left, right, bottom, top, near, far.
    Vec4 planes[6];

    // The planes of a world -> clip matrix (OpenGL clip space, -w..w).
    static Frustum fromViewProjection(const Mat4& viewProjection);

    // False only when the sphere lies wholly outside one of the planes; a
    // sphere that straddles a corner may still count as visible.
    bool intersectsSphere(Vec3 center, float radius) const;
};

} // namespace qv
