#pragma once
// The shape of a body. A collider gives its shape to the Rigidbody on the
// same object; a collider on an object without a Rigidbody is a fixed shape
// that follows its transform (it never moves anything by itself moving).
//
// Sizes are in the object's local units: the object's world scale applies.
// Disabling the component takes the shape out. A trigger takes no part in
// contacts at all: it pushes nothing and nothing pushes it.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

namespace qv {

class PhysicsWorld;
namespace detail {
struct PhysicsBody;
}

class Collider : public Component {
public:
    ~Collider() override;

    // Centre of the shape in the object's local frame.
    Vec3 center() const { return center_; }
    void setCenter(Vec3 c);

    bool isTrigger() const { return trigger_; }
    void setTrigger(bool trigger);

    // Collision layer (0..31) of a collider that has no Rigidbody on its
    // object; a Rigidbody's own layer wins otherwise.
    int layer() const { return layer_; }
    void setLayer(int layer);

protected:
    void onEnable() override;
    void onDisable() override;
    // Size or shape changed: the body rebuilds its shape before the next step.
    void shapeChanged();

private:
    friend class PhysicsWorld;
    Vec3 center_{0};
    bool trigger_ = false;
    int layer_ = 0;
    PhysicsWorld* physics_ = nullptr;
    detail::PhysicsBody* body_ = nullptr; // the simulation's record of its object while added
};

} // namespace qv
