#pragma once
// The scene-wide light of a frame: one directional sun, the ambient colour,
// fog and the sky. A scene sets these at run time (a stage brings its own sky
// and ambient colour).
#include "engine/math/Math.h"
#include "engine/render/Fog.h"
#include "engine/render/SkyMaterial.h"

namespace qv {

struct RenderSettings {
    Color ambient{0.35f, 0.38f, 0.45f, 1};
    // The direction the sunlight travels (world space); it need not be normalised.
    Vec3 sunDirection{-0.4f, -1.0f, 0.6f};
    Color sunColor{1.0f, 0.96f, 0.88f, 1};
    float sunIntensity = 1.0f;
    Fog fog;
    SkyMaterial sky;
    bool drawSky = true;
    // Used instead of the sky when `drawSky` is false.
    Color clearColor{0, 0, 0, 1};

    friend bool operator==(const RenderSettings&, const RenderSettings&) = default;
};

} // namespace qv
