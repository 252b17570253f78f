#pragma once
// A simulated body on a scene object.
//
// Dynamic bodies (the default) are moved by the simulation and write their
// world pose back to their transform after every physics step, wherever they
// sit in the hierarchy (a ragdoll limb under an animated figure included).
// Kinematic bodies follow their transform; moving it (or a parent) jumps
// them there, with no speed of their own (a ragdoll's animated bones and the
// physical limbs under them move together this way). movePosition() and
// moveRotation() move a kinematic body through the next step instead, with
// the speed that takes, so that it shoves what it meets.
//
// Moving a dynamic body's transform (or its parent's) between steps
// teleports the body there, keeping its velocity; teleport() does the same
// in one call and also tells the simulation at once.
//
// The body's frame is its transform's world position and rotation; the
// colliders on the same object give it its shape (and inertia). A body that
// is kinematic, without gravity and with every axis locked is parked: it
// leaves the simulation (no collisions, no cost) until one of the three
// changes. A cable frozen between uses costs nothing this way.
//
// Forces and torques of every mode act in the next physics step: Force and
// Acceleration spread over it, Impulse and VelocityChange at its start. A
// kinematic or parked body ignores them.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/physics/ForceMode.h"
#include "engine/physics/RigidbodyConstraints.h"

namespace qv {

class PhysicsWorld;
namespace detail {
struct PhysicsBody;
}

class Rigidbody final : public Component {
public:
    Rigidbody();
    ~Rigidbody() override;

    // Mass in kilograms; values below 1e-7 are raised to it.
    float mass() const { return mass_; }
    void setMass(float mass);

    // World-space velocity (m/s) and angular velocity (radians/s).
    Vec3 velocity() const;
    void setVelocity(Vec3 v);
    Vec3 angularVelocity() const;
    void setAngularVelocity(Vec3 w);

    // The fastest a dynamic body may spin, radians/s: faster spins from
    // torques, impulses or the solver are cut to it at every step. A body that
    // must spin faster (a wheel, a thrown stick) raises it.
    static constexpr float kDefaultMaxAngularVelocity = 7.0f;
    float maxAngularVelocity() const { return maxAngularVelocity_; }
    void setMaxAngularVelocity(float w) { maxAngularVelocity_ = w > 0.0f ? w : 0.0f; }

    bool isKinematic() const { return kinematic_; }
    // Switching either way stops the body (velocities become zero).
    void setKinematic(bool kinematic);

    bool useGravity() const { return useGravity_; }
    void setUseGravity(bool on);

    // How strongly the world's gravity pulls this body (1 the world's pull,
    // 0 none, 2 twice it). Kept through kinematic and gravity switches; a
    // body without gravity stays without it whatever the scale.
    float gravityScale() const { return gravityScale_; }
    void setGravityScale(float scale);

    RigidbodyConstraints constraints() const { return constraints_; }
    void setConstraints(RigidbodyConstraints c);

    // Damping: the fraction of linear / angular velocity lost per second
    // (0 none, 1 all), applied in every physics step.
    float drag() const { return drag_; }
    void setDrag(float d);
    float angularDrag() const { return angularDrag_; }
    void setAngularDrag(float d);

    // Extra damping of slow motion, for chains and ragdolls that should come
    // to rest rather than creep: below 0.1 m/s and 0.1 rad/s together the
    // body all but stops, and below the drag value (in m/s) every solver
    // pass takes 0.005 m/s off its speed, like a touch of dry friction.
    bool settleDamping() const { return settleDamping_; }
    void setSettleDamping(bool on);

    // Collision layer 0..31; the physics world's layer table says which
    // layers meet (PhysicsWorld::setLayersCollide).
    int layer() const { return layer_; }
    void setLayer(int layer);

    // Solver iterations of the joints that hold this body; 0 uses the
    // world's setting.
    int solverIterations() const { return solverIterations_; }
    void setSolverIterations(int n);

    // Solver passes per 1/60 s step, and joint iterations per pass, for this
    // body's island while it runs in a lane of its own (it collides with
    // nothing). The island takes the largest its moving bodies ask for, and
    // the world's where none asks (0). For islands whose motion is only for
    // the eye, such as limbs swinging from an animated figure, which need
    // not be stepped as finely as the world's longest chains.
    int lanePasses() const { return lanePasses_; }
    void setLanePasses(int n);
    int laneIterations() const { return laneIterations_; }
    void setLaneIterations(int n);

    void addForce(Vec3 force, ForceMode mode = ForceMode::Force);
    void addRelativeForce(Vec3 localForce, ForceMode mode = ForceMode::Force);
    // Torque about world axes (N·m, or the matching unit of `mode`).
    void addTorque(Vec3 torque, ForceMode mode = ForceMode::Force);
    // Torque about the body's own axes.
    void addRelativeTorque(Vec3 localTorque, ForceMode mode = ForceMode::Force);

    // Moves the transform and the body together, keeping the velocity.
    void teleport(Vec3 position, Quat rotation);
    // Kinematic bodies: reach this world pose at the end of the next step.
    void movePosition(Vec3 position);
    void moveRotation(Quat rotation);

    // True while the body takes part in the simulation (enabled on an active
    // object and not parked).
    bool isSimulated() const;
    // True when kinematic, without gravity and with every axis locked.
    bool isParked() const;

    // Force and torque gathered for the next step (world axes).
    Vec3 pendingForce() const { return pendingForce_; }
    Vec3 pendingTorque() const { return pendingTorque_; }
    Vec3 pendingImpulse() const { return pendingImpulse_; }

protected:
    void onEnable() override;
    void onDisable() override;

private:
    friend class PhysicsWorld;

    static constexpr int kState = 1;  // flags, mass, damping, layer
    static constexpr int kForces = 2; // something to apply in the next step
    static constexpr int kLane = 4;   // how its island's lane is stepped
    void changed(int what);
    void clearPending();

    float mass_ = 1.0f;
    bool kinematic_ = false;
    bool useGravity_ = true;
    float gravityScale_ = 1.0f;
    RigidbodyConstraints constraints_ = RigidbodyConstraints::None;
    float drag_ = 0.0f;
    float angularDrag_ = 0.05f;
    float maxAngularVelocity_ = kDefaultMaxAngularVelocity;
    int layer_ = 0;
    int solverIterations_ = 0;
    int lanePasses_ = 0;
    int laneIterations_ = 0;
    bool settleDamping_ = false;

    // Kept while the body is not in the simulation.
    Vec3 velocity_{0};
    Vec3 angularVelocity_{0};
    Vec3 pendingForce_{0};
    Vec3 pendingTorque_{0};
    Vec3 pendingImpulse_{0};
    Vec3 pendingTorqueImpulse_{0};
    Vec3 pendingAngularVelocityChange_{0};
    bool hasMoveTarget_ = false;
    Vec3 movePosition_{0};
    Quat moveRotation_{1, 0, 0, 0};

    PhysicsWorld* physics_ = nullptr;
    detail::PhysicsBody* body_ = nullptr; // the simulation's record while registered
};

} // namespace qv
