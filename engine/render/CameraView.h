#pragma once
// The matrices of one camera for one frame.
//
// The world is left-handed (+X right, +Y up, +Z forward) and a camera looks
// along its own +Z. OpenGL clip space wants a right-handed eye space looking
// down -Z, so the view matrix is the inverse camera pose followed by a flip of
// Z. A face whose cross(b - a, c - a) points at the viewer (see Mesh) then
// lands clockwise on screen, which is why the renderer sets glFrontFace(GL_CW).
#include "engine/math/Math.h"

#include <optional>

namespace qv {

struct CameraView {
    Vec3 position{0, 0, 0};
    Quat rotation{1, 0, 0, 0};
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float aspect = 1.0f; // width / height
    // Lens shift: the picture's window slid by this much, in half-screens
    // (y up), so that what lies straight ahead shows off the centre: (0, 0.3)
    // shows it 0.3 half-heights below the middle.
    Vec2 shift{0, 0};
    // The camera's subject, for materials that fade when they block it.
    std::optional<Vec3> focus;
    // Where the subject is heading, for materials that open a window onto it.
    std::optional<Vec3> ahead;

    Mat4 view;           // world -> eye
    Mat4 projection;     // eye -> clip
    Mat4 viewProjection; // world -> clip

    // Fills the matrices from the pose and lens settings.
    static CameraView make(Vec3 position, Quat rotation, float fieldOfView, float nearClip,
                           float farClip, float aspect, Vec2 shift = Vec2(0));

    Vec3 forward() const { return rotation * Vec3(0, 0, 1); }

    // World point to drawable pixels (origin bottom left, y up) for a viewport
    // of `width` x `height`; z is the depth in 0..1. Points behind the camera
    // give z outside 0..1.
    Vec3 worldToScreen(Vec3 world, float width, float height) const;
};

} // namespace qv
