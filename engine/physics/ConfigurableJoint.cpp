/*
 * Stores a joint's settings and tells PhysicsWorld of changes; the world builds the constraint and
 * applies changes at its next step. Enabling registers the joint and sets joint_; until then
 * setters only store values.
 */
#include "engine/physics/ConfigurableJoint.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

namespace qv {

ConfigurableJoint::~ConfigurableJoint() {
    // removeJoint clears joint_, so a joint already disabled skips this; one still registered must
    // go, or the world's record would point at a destroyed component.
    if (physics_ && joint_) physics_->removeJoint(*this);
}

void ConfigurableJoint::onEnable() {
    physics_ = &world().system<PhysicsWorld>();
    physics_->addJoint(*this);
}

void ConfigurableJoint::onDisable() {
    if (physics_) physics_->removeJoint(*this);
}

// With anchorsOnly the world can move the pivots of the existing constraint; otherwise it drops
// and rebuilds it.
void ConfigurableJoint::changed(bool anchorsOnly) {
    if (physics_ && joint_) physics_->jointChanged(*this, anchorsOnly);
}

void ConfigurableJoint::setConnectedBody(Rigidbody* body) {
    if (connectedBody_.get() == body) return;
    connectedBody_ = Ref<Rigidbody>(body);
    connectedSet_ = body != nullptr;
    // The old rest rotation was relative to the previous body, so it must be measured again.
    hasRestRotation_ = false;
    changed(false);
}

void ConfigurableJoint::setAnchor(Vec3 a) {
    if (a == anchor_) return;
    anchor_ = a;
    changed(true);
}

void ConfigurableJoint::setConnectedAnchor(Vec3 a) {
    if (a == connectedAnchor_) return;
    connectedAnchor_ = a;
    changed(true);
}

void ConfigurableJoint::setMotion(const Motion& m) {
    if (m == motion_) return;
    motion_ = m;
    changed(false);
}

void ConfigurableJoint::setEnableCollision(bool on) {
    if (on == enableCollision_) return;
    enableCollision_ = on;
    changed(false);
}

Vec3 ConfigurableJoint::anchorWorld() const {
    return transform().transformPoint(anchor_);
}

Vec3 ConfigurableJoint::connectedAnchorWorld() const {
    Rigidbody* b = connectedBody_.get();
    return b ? b->transform().transformPoint(connectedAnchor_) : connectedAnchor_;
}

bool ConfigurableJoint::isSimulated() const {
    return physics_ && physics_->jointSimulated(*this);
}

} // namespace qv
