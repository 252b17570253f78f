#pragma once
// Turns its object about an axis at a steady rate (the demo's turning meshes).
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace qv {

class DemoSpinner : public Component {
public:
    Vec3 axis{0, 1, 0};
    float degreesPerSecond = 45.0f;
    bool spinning = true;

    void update() override;
};

} // namespace qv
