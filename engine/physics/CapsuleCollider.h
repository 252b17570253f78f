#pragma once
// A capsule collider: total `height` tip to tip along one local axis
// (`direction` 0 = X, 1 = Y, 2 = Z) and `radius`, around `center`.
#include "engine/physics/Collider.h"

namespace qv {

class CapsuleCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float r);
    float height() const { return height_; }
    void setHeight(float h);
    int direction() const { return direction_; }
    void setDirection(int axis);

private:
    float radius_ = 0.5f;
    float height_ = 2.0f;
    int direction_ = 1;
};

} // namespace qv
