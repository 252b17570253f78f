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
    // Where a point shows with the fixed shift alone (half-screens), if in front.
    auto onScreen = [&v](Vec3 p) -> std::optional<Vec2> {
        Vec4 clip = v.viewProjection * Vec4(p, 1.0f);
        if (clip.w <= v.nearClip) return std::nullopt;
        return Vec2(clip) / clip.w;
    };
    // The further slide that keeps `at` inside `b`: the interval it may take.
    auto range = [](Vec2 at, const Box& b, Vec2& lo, Vec2& hi) {
        lo = at - Vec2(b.right, b.top);
        hi = at - Vec2(b.left, b.bottom);
    };
    Vec2 lo(-maxShift), hi(maxShift), extra(0);
    if (keepFocusIn && focus_)
        if (std::optional<Vec2> f = onScreen(*focus_)) {
            Vec2 flo, fhi;
            range(*f, *keepFocusIn, flo, fhi);
            extra = glm::clamp(glm::clamp(Vec2(0), flo, fhi), lo, hi);
            // What the focus leaves free for the way ahead.
            lo = glm::clamp(flo, lo, hi);
            hi = glm::clamp(fhi, lo, hi);
        }
    if (keepWayAheadIn && wayAhead_)
        if (std::optional<Vec2> a = onScreen(*wayAhead_)) {
            Vec2 alo, ahi;
            range(*a, *keepWayAheadIn, alo, ahi);
            extra = glm::clamp(glm::clamp(extra, alo, ahi), lo, hi);
        }
    if (extra != Vec2(0))
        v = CameraView::make(t.position(), t.rotation(), fov, nearClip, farClip, aspect,
                             lensShift + extra);
    v.focus = focus_;
    v.ahead = ahead_;
    return v;
}

} // namespace qv
