#include "engine/render/Camera.h"

#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>

namespace qv {

float Camera::verticalFieldOfView(float aspect) const {
    if (!(keepWidthBelow > 0.0f) || !(aspect > 0.0f) || aspect >= keepWidthBelow)
        return fieldOfView;
    // The same horizontal half-angle as at keepWidthBelow.
    float halfWidth = std::tan(fieldOfView * 0.5f * kDeg2Rad) * keepWidthBelow;
    return std::min(2.0f * std::atan(halfWidth / aspect) * kRad2Deg, 170.0f);
}

CameraView Camera::view(float aspect) const {
    const Transform& t = transform();
    const float fov = verticalFieldOfView(aspect);
    CameraView v =
        CameraView::make(t.position(), t.rotation(), fov, nearClip, farClip, aspect, lensShift);
    if (keepFocusIn && focus_) {
        Vec4 clip = v.viewProjection * Vec4(*focus_, 1.0f);
        if (clip.w > v.nearClip) {
            const Box& b = *keepFocusIn;
            Vec2 at = Vec2(clip) / clip.w;
            Vec2 inside(std::clamp(at.x, b.left, b.right), std::clamp(at.y, b.bottom, b.top));
            Vec2 extra = glm::clamp(at - inside, Vec2(-maxShift), Vec2(maxShift));
            if (extra != Vec2(0))
                v = CameraView::make(t.position(), t.rotation(), fov, nearClip, farClip, aspect,
                                     lensShift + extra);
        }
    }
    v.focus = focus_;
    v.ahead = ahead_;
    return v;
}

} // namespace qv
