#pragma once
// A cloud drifting with the wind, round and round a band of the sky: past
// `reach` from the middle along the wind it comes back in on the other side.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

class CloudDrift : public qv::Component {
public:
    qv::Vec3 wind{1.2f, 0, 0.3f}; // units a second
    qv::Vec3 middle{0};
    float reach = 500.0f;
    void lateUpdate() override;
};
