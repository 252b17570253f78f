#include "engine/render/SkyMaterial.h"

#include <algorithm>
#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h

namespace qv {

namespace {
Color mix(Color a, Color b, float t) {
    return Color{a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t,
                 a.a + (b.a - a.a) * t};
}
} // namespace

Color SkyMaterial::colorAt(Vec3 direction) const {
    float len = glm::length(direction);
    // A zero-length direction gets the horizon colour instead of dividing by zero.
    float h = len > 0.0f ? direction.y / len : 0.0f;
    float e = std::max(exponent, 0.01f);
    if (h >= 0.0f) return mix(horizon, top, std::pow(std::min(h, 1.0f), 1.0f / e));
    return mix(horizon, bottom, std::pow(std::min(-h, 1.0f), 1.0f / e));
}

} // namespace qv
