#pragma once
// Linear distance fog: nothing before `start`, fully `color` from `end` on,
// measured from the camera.
#include "engine/math/Math.h"

namespace qv {

struct Fog {
    bool enabled = true;
    Color color{0.75f, 0.85f, 0.95f, 1};
    float start = 30.0f;
    float end = 300.0f;

    // How much of the fog colour shows at `distance` (0..1).
    float amount(float distance) const {
        if (!enabled) return 0.0f;
        if (end <= start) return distance >= end ? 1.0f : 0.0f;
        float t = (distance - start) / (end - start);
        return t < 0.0f ? 0.0f : (t > 1.0f ? 1.0f : t);
    }

    friend bool operator==(const Fog&, const Fog&) = default;
};

} // namespace qv
