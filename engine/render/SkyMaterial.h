#pragma once
// The sky behind everything: a vertical gradient from the zenith through the
// horizon to the nadir, with an optional sun disc in the sun light's direction.
// A two-colour sky uses the horizon colour for everything below the horizon.
#include "engine/math/Math.h"

namespace qv {

struct SkyMaterial {
    Color top{0.25f, 0.45f, 0.85f, 1};
    Color horizon{0.75f, 0.85f, 0.95f, 1};
    Color bottom{0.75f, 0.85f, 0.95f, 1};
    // Bends the gradient: above 1 keeps the horizon colour higher up the sky.
    float exponent = 1.0f;
    bool sunDisc = false;
    Color sunColor{1.0f, 0.95f, 0.8f, 1};
    float sunSizeDegrees = 3.0f; // angular radius of the disc

    static SkyMaterial gradient(Color top, Color horizon) {
        SkyMaterial s;
        s.top = top;
        s.horizon = horizon;
        s.bottom = horizon;
        return s;
    }
    static SkyMaterial gradient(Color top, Color horizon, Color bottom) {
        SkyMaterial s;
        s.top = top;
        s.horizon = horizon;
        s.bottom = bottom;
        return s;
    }

    // The colour seen looking along `direction` (world space), without the sun
    // disc; the sky shader computes the same.
    Color colorAt(Vec3 direction) const;

    friend bool operator==(const SkyMaterial&, const SkyMaterial&) = default;
};

} // namespace qv
