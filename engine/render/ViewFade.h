#pragma once
// Fading what stands in the way of the view.
//
// A material with an enabled ViewFade thins out, fragment by fragment, where
// it comes close to the camera or to what the camera is about: its focus
// (Camera::setFocus, say the character it follows). Three zones, each off
// while its radius is 0 or less:
//   - nearCamera:  within this distance of the camera (steel the camera
//                  passes through, things that brush the lens);
//   - aroundSight: within this distance of the segment from the camera to
//                  its focus (whatever hides the subject from the camera);
//   - nearFocus:   within this distance of the focus point itself (clutter
//                  right at the subject, or a see-through double of it that
//                  should step aside when it overlaps);
//   - aroundAhead: within this distance of the segment from the camera to
//                  the point the subject is heading for (Camera::setAhead):
//                  a window through the subject itself onto the way ahead.
// Past a zone's edge the opacity climbs back to full over `softness` world
// units, so as the camera moves the geometry fades out and back in smoothly.
// Without a focus only nearCamera applies; without an ahead point aroundAhead
// does not.
//
// The fade is a screen door: an ordered 4 x 4 dither keeps that share of the
// pixels and drops the rest, so nothing is blended and nothing needs sorting,
// and a faded mesh still writes depth like any opaque one. It works on
// blended materials as well (their own alpha still applies to the pixels
// kept).
//
// Example: a lattice the camera flies through, and a translucent stand-in
// that keeps a unit clear of the camera and of the character:
//   steel.viewFade = {true, 2.0f, 0.6f, 0.0f, 1.0f};
//   ghost.viewFade = {true, 1.0f, 0.0f, 1.0f, 0.4f};
#include "engine/math/Math.h"

#include <optional>

namespace qv {

struct ViewFade {
    bool enabled = false;
    float nearCamera = 0.0f;
    float aroundSight = 0.0f;
    float nearFocus = 0.0f;
    float softness = 0.5f; // world units from a zone's edge to full opacity
    float aroundAhead = 0.0f;

    // The opacity (0..1) at world point `p` for a camera at `eye` with an
    // optional focus and ahead point: what the renderer's dither keeps there.
    float opacity(Vec3 p, Vec3 eye, std::optional<Vec3> focus,
                  std::optional<Vec3> ahead = std::nullopt) const;
    // Whether any point of the sphere can be less than fully opaque; the
    // renderer draws the rest at full cost-free opacity.
    bool reaches(Vec3 center, float radius, Vec3 eye, std::optional<Vec3> focus,
                 std::optional<Vec3> ahead = std::nullopt) const;

    friend bool operator==(const ViewFade&, const ViewFade&) = default;

private:
    static constexpr float kOutside = 1e9f;
    // How far `p` lies outside the nearest zone (negative inside).
    float zoneDistance(Vec3 p, Vec3 eye, std::optional<Vec3> focus,
                       std::optional<Vec3> ahead) const;
};

} // namespace qv
