#pragma once
// A joint between the Rigidbody on this object and `connectedBody` (or a
// fixed point of the world when there is none).
//
// `anchor` is a point in this object's local frame and `connectedAnchor` one
// in the connected body's local frame (the world's when there is none); the
// objects' scales apply to them, as to any local coordinates. The joint keeps
// the two points together along the locked axes and lets them part along the
// limited (up to `linearLimit`) and free ones. The angular axes are this
// object's local X, Y and Z, measured from the relative orientation the two
// bodies had when the joint first took hold.
//
// All linear axes locked and all angular axes free (the default) is a ball
// joint at the anchors. Anchors may change at any time; the change takes
// hold at the next physics step. A joint holds best with its anchors within
// about the size of the bodies it joins.
//
// A joint whose connected body has been destroyed lets go until it is given
// another one.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/physics/JointMotion.h"

namespace qv {

class PhysicsWorld;
class Rigidbody;
namespace detail {
struct PhysicsJoint;
}

class ConfigurableJoint final : public Component {
public:
    ~ConfigurableJoint() override;

    Rigidbody* connectedBody() const { return connectedBody_.get(); }
    void setConnectedBody(Rigidbody* body);

    Vec3 anchor() const { return anchor_; }
    void setAnchor(Vec3 a);
    Vec3 connectedAnchor() const { return connectedAnchor_; }
    void setConnectedAnchor(Vec3 a);

    struct Motion {
        JointMotion x = JointMotion::Locked;
        JointMotion y = JointMotion::Locked;
        JointMotion z = JointMotion::Locked;
        JointMotion angularX = JointMotion::Free;
        JointMotion angularY = JointMotion::Free;
        JointMotion angularZ = JointMotion::Free;
        float linearLimit = 0.0f;        // metres, for Limited linear axes
        float lowAngularXLimit = -45.0f; // degrees
        float highAngularXLimit = 45.0f;
        float angularYLimit = 45.0f; // ± degrees
        float angularZLimit = 45.0f; // ± degrees
        friend bool operator==(const Motion&, const Motion&) = default;
    };
    const Motion& motion() const { return motion_; }
    void setMotion(const Motion& m);

    // Whether the two joined bodies still collide with each other.
    bool enableCollision() const { return enableCollision_; }
    void setEnableCollision(bool on);

    // World positions of the two anchor points, from the current transforms.
    Vec3 anchorWorld() const;
    Vec3 connectedAnchorWorld() const;

    // True while the joint holds two bodies in the simulation.
    bool isSimulated() const;

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;
    void changed(bool anchorsOnly);

    Ref<Rigidbody> connectedBody_;
    bool connectedSet_ = false; // a connected body was given (it may be gone since)
    Vec3 anchor_{0};
    Vec3 connectedAnchor_{0};
    Motion motion_;
    bool enableCollision_ = false;
    // The relative rotation (connected⁻¹ · own) when the joint first took
    // hold; limits are measured from it.
    Quat restRotation_{1, 0, 0, 0};
    bool hasRestRotation_ = false;

    PhysicsWorld* physics_ = nullptr;
    detail::PhysicsJoint* joint_ = nullptr;
};

} // namespace qv
