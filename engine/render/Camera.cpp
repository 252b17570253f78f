#include "engine/render/Camera.h"

#include "engine/core/Transform.h"

namespace qv {

CameraView Camera::view(float aspect) const {
    const Transform& t = transform();
    return CameraView::make(t.position(), t.rotation(), fieldOfView, nearClip, farClip, aspect);
}

} // namespace qv
