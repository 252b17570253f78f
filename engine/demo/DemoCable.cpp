#include "engine/demo/DemoCable.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/LineRenderer.h"

#include <algorithm>
#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h

namespace qv {

void DemoCable::layOut() {
    LineRenderer* line = gameObject().getComponent<LineRenderer>();
    if (!line) return;
    const int n = std::max(2, points);
    const auto t = static_cast<float>(world().time().time);
    // A parabola is close enough to a hanging cable at a small sag; the wind
    // pushes the middle sideways and a little up and down.
    const float sway = 0.25f * std::sin(t * 1.3f);
    const float bob = 0.08f * std::sin(t * 2.1f);
    line->useWorldSpace = true;
    line->setPositionCount(n);
    for (int i = 0; i < n; ++i) {
        float u = static_cast<float>(i) / static_cast<float>(n - 1);
        float hang = 4.0f * u * (1.0f - u); // 0 at the ends, 1 in the middle
        Vec3 p = math::lerp(from, to, u);
        p.y -= (sag + bob) * hang;
        p.z += sway * hang;
        line->setPosition(i, p);
    }
}

} // namespace qv
