/*
 * Builds a camera's matrices from its pose and lens, and takes world points through them to
 * pixels. The lens values are first forced into ranges the projection can divide by, and the
 * matrices use the corrected values.
 */
#include "engine/render/CameraView.h"

#include <glm/gtc/matrix_transform.hpp>

#include <algorithm>

namespace qv {

CameraView CameraView::make(Vec3 position, Quat rotation, float fieldOfView, float nearClip,
                            float farClip, float aspect, Vec2 shift) {
    CameraView v;
    v.position = position;
    v.rotation = glm::normalize(rotation);
    v.fieldOfView = std::clamp(fieldOfView, 1.0f, 179.0f);
    v.nearClip = std::max(nearClip, 1e-4f);
    // Keeps far beyond near, as the projection divides by their difference: near 0.3 gives a far
    // of at least 0.3003.
    v.farClip = std::max(farClip, v.nearClip * 1.001f);
    v.aspect = aspect > 0.0f ? aspect : 1.0f;
    v.shift = shift;

    Mat4 pose = glm::translate(Mat4(1.0f), position) * glm::mat4_cast(v.rotation);
    Mat4 flipZ = glm::scale(Mat4(1.0f), Vec3(1, 1, -1));
    // Order matters: world to camera space first, then the Z flip.
    v.view = flipZ * glm::inverse(pose);
    v.projection = glm::perspective(v.fieldOfView * kDeg2Rad, v.aspect, v.nearClip, v.farClip);
    // The off-centre frustum: every point moves by the same share of the
    // screen, whatever its depth (clip x' = x - shift.x * w).
    Mat4 slide(1.0f);
    slide[3][0] = -shift.x;
    slide[3][1] = -shift.y;
    v.projection = slide * v.projection;
    v.viewProjection = v.projection * v.view;
    return v;
}

Vec3 CameraView::worldToScreen(Vec3 world, float width, float height) const {
    Vec4 clip = viewProjection * Vec4(world, 1.0f);
    // At w of zero or less the point is level with the camera or behind it, and dividing would
    // blow up or mirror it; depth -1 marks that.
    if (clip.w <= 0.0f) return Vec3(0, 0, -1);
    Vec3 ndc = Vec3(clip) / clip.w;
    return Vec3((ndc.x * 0.5f + 0.5f) * width, (ndc.y * 0.5f + 0.5f) * height, ndc.z * 0.5f + 0.5f);
}

} // namespace qv
