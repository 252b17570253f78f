/*
 * Ties a collider to its world's PhysicsWorld while it is enabled, and passes changed settings on
 * through shapeChanged().
 */
#include "engine/physics/Collider.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

namespace qv {

Collider::~Collider() {
    if (physics_ && body_) physics_->removeCollider(*this);
}

void Collider::onEnable() {
    physics_ = &world().system<PhysicsWorld>();
    physics_->addCollider(*this);
}

void Collider::onDisable() {
    if (physics_) physics_->removeCollider(*this);
}

void Collider::shapeChanged() {
    // physics_ is null until the first onEnable, and onDisable does not reset it, so both tests
    // are needed: setters called while disabled only store their value.
    if (physics_ && isActiveAndEnabled()) physics_->colliderChanged(*this);
}

void Collider::setCenter(Vec3 c) {
    if (c == center_) return;
    center_ = c;
    shapeChanged();
}

void Collider::setTrigger(bool trigger) {
    if (trigger == trigger_) return;
    trigger_ = trigger;
    shapeChanged();
}

void Collider::setLayer(int layer) {
    if (layer == layer_) return;
    layer_ = layer;
    shapeChanged();
}

} // namespace qv
