#pragma once
// A cable hung between two points that sags and sways gently, drawn by the
// LineRenderer on the same object (points in world space).
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace qv {

class DemoCable : public Component {
public:
    Vec3 from{-4, 4, 6};
    Vec3 to{4, 4, 6};
    float sag = 1.2f; // how far the middle hangs below the straight line
    int points = 32;

    void start() override { layOut(); }
    void update() override { layOut(); }

private:
    void layOut();
};

} // namespace qv
