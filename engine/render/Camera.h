#pragma once
// The eye of the scene: its object's transform gives position and facing
// (+Z forward); a perspective lens with a vertical field of view and clip
// planes. The renderer draws through the first enabled camera it finds.
#include "engine/core/Component.h"
#include "engine/render/CameraView.h"

namespace qv {

class Camera : public Component {
public:
    float fieldOfView = 60.0f; // vertical, degrees
    float nearClip = 0.3f;
    float farClip = 1000.0f;

    // The matrices for a viewport with this width / height ratio.
    CameraView view(float aspect) const;
};

} // namespace qv
