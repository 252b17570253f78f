#pragma once
// A sphere collider of `radius` around `center`, in local units (the largest
// axis of the object's world scale applies).
#include "engine/physics/Collider.h"

namespace qv {

class SphereCollider : public Collider {
public:
    float radius() const { return radius_; }
    void setRadius(float r);

private:
    float radius_ = 0.5f;
};

} // namespace qv
