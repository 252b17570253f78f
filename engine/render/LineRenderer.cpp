/*
 * Stores the points of a line behind bounds-checked access and converts them to world space on
 * request.
 */
#include "engine/render/LineRenderer.h"

#include "engine/core/Transform.h"

namespace qv {

void LineRenderer::setPositionCount(int n) {
    // A negative count is caught before the cast, which would otherwise turn it into a huge size.
    points_.resize(n < 0 ? 0 : static_cast<size_t>(n));
}

Vec3 LineRenderer::position(int i) const {
    if (i < 0 || i >= positionCount()) return Vec3(0);
    return points_[static_cast<size_t>(i)];
}

void LineRenderer::setPosition(int i, Vec3 p) {
    if (i < 0 || i >= positionCount()) return;
    points_[static_cast<size_t>(i)] = p;
}

std::vector<Vec3> LineRenderer::worldPoints() const {
    std::vector<Vec3> out;
    appendWorldPoints(out);
    return out;
}

void LineRenderer::appendWorldPoints(std::vector<Vec3>& out) const {
    if (useWorldSpace) {
        out.insert(out.end(), points_.begin(), points_.end());
        return;
    }
    // Fetched once for the whole list; w = 1 below makes the owner's translation apply as well as
    // its rotation and scale.
    const Mat4 m = transform().localToWorldMatrix();
    for (const Vec3& p : points_)
        out.push_back(Vec3(m * Vec4(p, 1.0f)));
}

} // namespace qv
