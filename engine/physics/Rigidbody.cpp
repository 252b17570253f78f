/*
 * Holds a body's settings, velocities and gathered forces on the component and reports changes to
 * the physics world. Settings such as mass, drag or layer are stored first and then passed on
 * through changed() with a flag for the kind of change. Forces and move targets only add up in the
 * pending fields here; nothing in these methods applies them. While the body is registered its
 * velocities are read from the simulation, otherwise from the copies kept here.
 */
#include "engine/physics/Rigidbody.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

#include <algorithm>

namespace qv {

Rigidbody::Rigidbody() = default;

Rigidbody::~Rigidbody() {
    // onDisable() leaves physics_ set, so body_ is what tells whether the simulation still has a
    // record to drop.
    if (physics_ && body_) physics_->removeBody(*this);
}

void Rigidbody::onEnable() {
    physics_ = &world().system<PhysicsWorld>();
    physics_->addBody(*this);
}

void Rigidbody::onDisable() {
    if (physics_) {
        // The getters ask the simulation while the record exists, so the live velocities must be
        // copied before removeBody(); afterwards reads return these copies.
        velocity_ = velocity();
        angularVelocity_ = angularVelocity();
        physics_->removeBody(*this);
    }
    // Forces gathered before the disable would otherwise act after a later enable.
    clearPending();
}

// Without a record nothing is reported, but the setter has already stored the new value in its
// field.
void Rigidbody::changed(int what) {
    if (physics_ && body_) physics_->bodyChanged(*this, what);
}

void Rigidbody::clearPending() {
    pendingForce_ = pendingTorque_ = pendingImpulse_ = Vec3(0);
    pendingTorqueImpulse_ = pendingAngularVelocityChange_ = Vec3(0);
    hasMoveTarget_ = false;
}

void Rigidbody::setMass(float mass) {
    // Raised before the comparison, so setting 0 twice reports one change: the second call finds
    // 1e-7 already stored.
    mass = std::max(mass, 1e-7f);
    if (mass == mass_) return;
    mass_ = mass;
    changed(kState);
}

Vec3 Rigidbody::velocity() const {
    return physics_ && body_ ? physics_->bodyVelocity(*this) : velocity_;
}

void Rigidbody::setVelocity(Vec3 v) {
    velocity_ = v;
    if (physics_ && body_) physics_->setBodyVelocity(*this, v);
}

Vec3 Rigidbody::angularVelocity() const {
    return physics_ && body_ ? physics_->bodyAngularVelocity(*this) : angularVelocity_;
}

void Rigidbody::setAngularVelocity(Vec3 w) {
    angularVelocity_ = w;
    if (physics_ && body_) physics_->setBodyAngularVelocity(*this, w);
}

void Rigidbody::setKinematic(bool kinematic) {
    if (kinematic == kinematic_) return;
    kinematic_ = kinematic;
    velocity_ = angularVelocity_ = Vec3(0);
    // Drops forces and a move target gathered under the old mode.
    clearPending();
    changed(kState);
}

void Rigidbody::setUseGravity(bool on) {
    if (on == useGravity_) return;
    useGravity_ = on;
    changed(kState);
}

void Rigidbody::setGravityScale(float scale) {
    if (scale == gravityScale_) return;
    gravityScale_ = scale;
    changed(kState);
}

void Rigidbody::setConstraints(RigidbodyConstraints c) {
    if (c == constraints_) return;
    constraints_ = c;
    changed(kState);
}

void Rigidbody::setDrag(float d) {
    if (d == drag_) return;
    drag_ = d;
    changed(kState);
}

void Rigidbody::setAngularDrag(float d) {
    if (d == angularDrag_) return;
    angularDrag_ = d;
    changed(kState);
}

void Rigidbody::setSettleDamping(bool on) {
    if (on == settleDamping_) return;
    settleDamping_ = on;
    changed(kState);
}

void Rigidbody::setLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    changed(kState);
}

void Rigidbody::setSolverIterations(int n) {
    solverIterations_ = std::max(0, n);
}

void Rigidbody::setLanePasses(int n) {
    // Clamped before the comparison, so -3 on a body at 0 reports no change.
    n = std::max(0, n);
    if (n == lanePasses_) return;
    lanePasses_ = n;
    changed(kLane);
}

void Rigidbody::setLaneIterations(int n) {
    n = std::max(0, n);
    if (n == laneIterations_) return;
    laneIterations_ = n;
    changed(kLane);
}

// The four modes end in two sums, a force and an impulse. The modes that ignore mass are
// multiplied by the mass at the time of the call: at mass 2 an acceleration of 3 adds a force of
// 6, and a later setMass() does not rescale it.
void Rigidbody::addForce(Vec3 force, ForceMode mode) {
    if (kinematic_) return;
    switch (mode) {
    case ForceMode::Force:
        pendingForce_ += force;
        break;
    case ForceMode::Acceleration:
        pendingForce_ += force * mass_;
        break;
    case ForceMode::Impulse:
        pendingImpulse_ += force;
        break;
    case ForceMode::VelocityChange:
        pendingImpulse_ += force * mass_;
        break;
    }
    changed(kForces);
}

void Rigidbody::addRelativeForce(Vec3 localForce, ForceMode mode) {
    // The rotation at the time of the call counts, not the one at the next step.
    addForce(transform().rotation() * localForce, mode);
}

void Rigidbody::addTorque(Vec3 torque, ForceMode mode) {
    if (kinematic_) return;
    switch (mode) {
    case ForceMode::Force:
        pendingTorque_ += torque;
        break;
    case ForceMode::Acceleration:
        // No inertia is at hand here to turn an acceleration into a torque, so it is gathered as
        // the speed gained over one step: 6 rad/s² over 1/60 s adds 0.1 rad/s.
        pendingAngularVelocityChange_ += torque * Time::kFixedDelta;
        break;
    case ForceMode::Impulse:
        pendingTorqueImpulse_ += torque;
        break;
    case ForceMode::VelocityChange:
        pendingAngularVelocityChange_ += torque;
        break;
    }
    changed(kForces);
}

void Rigidbody::addRelativeTorque(Vec3 localTorque, ForceMode mode) {
    addTorque(transform().rotation() * localTorque, mode);
}

void Rigidbody::teleport(Vec3 position, Quat rotation) {
    // teleportBody() is handed no pose, so the transform must have the new one before the call.
    transform().setPosition(position);
    transform().setRotation(rotation);
    if (physics_ && body_) physics_->teleportBody(*this);
}

void Rigidbody::movePosition(Vec3 position) {
    // The first move call fills the other half of the target with the present pose, so moving only
    // the position holds the rotation. A following moveRotation() finds the flag set and leaves
    // this position alone.
    if (!hasMoveTarget_) moveRotation_ = transform().rotation();
    hasMoveTarget_ = true;
    movePosition_ = position;
    changed(kForces);
}

void Rigidbody::moveRotation(Quat rotation) {
    if (!hasMoveTarget_) movePosition_ = transform().position();
    hasMoveTarget_ = true;
    moveRotation_ = glm::normalize(rotation);
    changed(kForces);
}

bool Rigidbody::isSimulated() const {
    return physics_ && physics_->bodySimulated(*this);
}

bool Rigidbody::isParked() const {
    return kinematic_ && !useGravity_ && constraints_ == RigidbodyConstraints::FreezeAll;
}

} // namespace qv
