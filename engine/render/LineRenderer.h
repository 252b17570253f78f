#pragma once
// A polyline drawn as a flat strip facing the camera (cables are drawn this
// way). Points are in the owner's local space unless useWorldSpace is set;
// local points follow the owner's position, rotation and scale. Switch it on
// and off with setEnabled().
#include "engine/core/Component.h"
#include "engine/math/Math.h"

#include <vector>

namespace qv {

class LineRenderer final : public Component {
public:
    bool useWorldSpace = false;
    float width = 0.1f;
    Color color{1, 1, 1, 1};

    int positionCount() const { return static_cast<int>(points_.size()); }
    // Grows with points at the origin or shrinks from the end.
    void setPositionCount(int n);
    Vec3 position(int i) const;
    // Out-of-range indices are ignored.
    void setPosition(int i, Vec3 p);
    void setPositions(std::vector<Vec3> points) { points_ = std::move(points); }
    const std::vector<Vec3>& positions() const { return points_; }

    // The points in world space, as drawn.
    std::vector<Vec3> worldPoints() const;
    // The same, added at the end of `out`.
    void appendWorldPoints(std::vector<Vec3>& out) const;

private:
    std::vector<Vec3> points_;
};

} // namespace qv
