#pragma once
// A box collider: edge lengths `size` around `center`, in local units.
#include "engine/physics/Collider.h"

namespace qv {

class BoxCollider final : public Collider {
public:
    Vec3 size() const { return size_; }
    void setSize(Vec3 s);

private:
    Vec3 size_{1, 1, 1};
};

} // namespace qv
