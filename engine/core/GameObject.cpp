/*
 * Implements the object's side of activation, scene membership and component ownership, leaving
 * creation, destruction and callback delivery to the world. An object counts as active only if it
 * and every ancestor are.
 */
#include "engine/core/GameObject.h"

#include "engine/core/Component.h"
#include "engine/core/World.h"

namespace qv {

GameObject::GameObject(World& world, std::string name)
    : world_(&world), name_(std::move(name)), transform_(*this) {}

GameObject::~GameObject() = default;

bool GameObject::activeInHierarchy() const {
    for (const Transform* t = &transform_; t; t = t->parent())
        if (!t->gameObject().active_) return false;
    return true;
}

void GameObject::setActive(bool active) {
    if (active == active_) return;
    // Read before the flag flips so that activeChanged can compare: under an inactive parent both
    // states are false, and nothing is delivered.
    bool was = activeInHierarchy();
    active_ = active;
    activeChanged(was);
}

void GameObject::activeChanged(bool wasActiveInHierarchy) {
    bool now = activeInHierarchy();
    if (now != wasActiveInHierarchy) world_->deliverActivation(*this, now);
}

void GameObject::adoptSceneOf(const GameObject& other) {
    if (other.scene_ == scene_) return;
    Scene* s = other.scene_;
    transform_.visit([s](Transform& t) { t.gameObject().scene_ = s; });
}

void GameObject::destroy() {
    world_->destroy(*this);
}

GameObject& GameObject::createChild(std::string name) {
    return world_->createObject(std::move(name), &transform_);
}

void GameObject::attach(std::shared_ptr<Component> c, bool hasUpdate, bool hasLateUpdate) {
    // The owner is set before the world hears of the component, whose world() goes through it.
    c->owner_ = this;
    Component& ref = *c;
    components_.push_back(std::move(c));
    world_->registerComponent(ref, hasUpdate, hasLateUpdate);
}

} // namespace qv
