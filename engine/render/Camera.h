#pragma once
// The eye of the scene: its object's transform gives position and facing
// (+Z forward); a perspective lens with a vertical field of view and clip
// planes. The renderer draws through the first enabled camera it finds.
#include "engine/core/Component.h"
#include "engine/render/CameraView.h"

#include <optional>

namespace qv {

class Camera : public Component {
public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;

    // What the view is about, in world space: the subject the camera follows.
    // Materials with a ViewFade thin out what comes between the camera and it
    // (see ViewFade.h). Set it every frame the subject moves; without one only
    // the fades near the camera apply.
    void setFocus(Vec3 worldPoint) { focus_ = worldPoint; }
    void clearFocus() { focus_.reset(); }
    std::optional<Vec3> focus() const { return focus_; }

    // The matrices for a viewport with this width / height ratio.
    CameraView view(float aspect) const;

private:
    std::optional<Vec3> focus_;
};

} // namespace qv
