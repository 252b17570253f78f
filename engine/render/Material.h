#pragma once
// How a mesh looks: a base colour lit by the sun and the ambient colour, plus
// an emission that glows regardless of light. A base alpha below 1 (or
// `transparent`) moves the mesh into the blended pass, drawn back to front
// after everything opaque.
#include "engine/math/Math.h"
#include "engine/render/ViewFade.h"

namespace qv {

struct Material {
    Color baseColor{1, 1, 1, 1};
    Color emission{0, 0, 0, 1};
    // Blend even at alpha 1 (a mesh that fades in and out keeps its pass).
    bool transparent = false;
    // Ignore the sun and ambient light: the base colour shows as it is.
    bool unlit = false;
    // Draw both sides (thin things: flags, planes seen from below).
    bool doubleSided = false;
    // Thin out where it blocks the camera's view (see ViewFade).
    ViewFade viewFade;
    // Seen through what hides it: where something drawn earlier lies in
    // front of the mesh, the mesh shows once more as a flat silhouette in
    // this colour, blended at its alpha (0: off). For what must never be lost
    // behind steel or another body.
    Color hiddenColor{0, 0, 0, 0};
    // Drawn over the whole scene: after everything else, against a depth
    // buffer of its own, so nothing of the scene ever stands in front of it
    // (such meshes still hide each other). For what belongs to the picture
    // rather than the world, like a logo floating before the camera.
    bool overTheScene = false;

    bool isBlended() const { return transparent || baseColor.a < 1.0f; }
    friend bool operator==(const Material&, const Material&) = default;
};

} // namespace qv
