/*
 * Combines the object's transform with the lens fields, then adds the focus, which make does not
 * take.
 */
#include "engine/render/Camera.h"

#include "engine/core/Transform.h"

namespace qv {

CameraView Camera::view(float aspect) const {
    const Transform& t = transform();
    CameraView v =
        CameraView::make(t.position(), t.rotation(), fieldOfView, nearClip, farClip, aspect);
    v.focus = focus_;
    return v;
}

} // namespace qv
