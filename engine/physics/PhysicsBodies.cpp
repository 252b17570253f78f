#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/physics/ConfigurableJoint.h"

#include <algorithm>
#include <typeinfo>

namespace qv {

// The record of an object's body or fixed colliders, through the
// component that holds it (its Rigidbody or one of its colliders).
PhysicsBody* PhysicsWorld::Impl::recordOf(const GameObject& g) {
    for (const auto& held : g.components()) {
        Component* c = held.get();
        if (typeid(*c) == typeid(Rigidbody)) {
            if (PhysicsBody* b = static_cast<Rigidbody*>(c)->body_) return b;
        } else if (auto* collider = dynamic_cast<Collider*>(c)) {
            if (collider->body_) return collider->body_;
        }
    }
    return nullptr;
}

PhysicsBody& PhysicsWorld::Impl::makeBody(GameObject& object) {
    auto rec = std::make_unique<PhysicsBody>();
    rec->object = &object;
    rec->index = bodies.size();
    PhysicsBody& ref = *rec;
    bodies.push_back(std::move(rec));
    queue(ref);
    return ref;
}

void PhysicsWorld::Impl::leaveWorld(PhysicsBody& b) {
    if (!b.inWorld) return;
    // Joints cannot hold a body that is out of the simulation.
    while (!b.joints.empty()) {
        PhysicsJoint* j = b.joints.back();
        dropConstraint(*j);
        queue(*j);
    }
    if (b.rb && b.addedDynamic) {
        b.rb->velocity_ = fromBt(b.body->getLinearVelocity());
        b.rb->angularVelocity_ = fromBt(b.body->getAngularVelocity());
    }
    if (b.home) b.home->removeRigidBody(b.body.get());
    b.home = nullptr;
    b.inWorld = false;
    placementDirty = true;
    simulatedDirty = true;
    recheckJoints = true;
}

void PhysicsWorld::Impl::killBody(PhysicsBody& b) {
    leaveWorld(b);
    while (!b.joints.empty()) {
        PhysicsJoint* j = b.joints.back();
        dropConstraint(*j);
        queue(*j);
    }
    for (Collider* c : b.colliders)
        c->body_ = nullptr;
    b.dead = true;
    b.rb = nullptr;
    b.object = nullptr;
    b.colliders.clear();
    size_t i = b.index;
    std::unique_ptr<PhysicsBody> own = std::move(bodies[i]);
    if (i + 1 != bodies.size()) {
        bodies[i] = std::move(bodies.back());
        bodies[i]->index = i;
    }
    bodies.pop_back();
    deadBodies.push_back(std::move(own)); // freed after the dirty lists are done with it
    simulatedDirty = true;
    recheckJoints = true;
}

btVector3 PhysicsWorld::Impl::linearFactor(RigidbodyConstraints c) {
    return btVector3(hasAll(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                     hasAll(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                     hasAll(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f);
}

btVector3 PhysicsWorld::Impl::angularFactor(RigidbodyConstraints c) {
    return btVector3(hasAll(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                     hasAll(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                     hasAll(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f);
}

bool PhysicsWorld::Impl::wantsWorld(const PhysicsBody& b) const {
    if (!b.rb) return b.hasSolidShape;
    if (b.rb->isParked()) return false;
    // A kinematic body without a solid shape that no joint holds meets
    // nothing and moves nothing (an animated figure's bones): it has no
    // part in the simulation, and costs it nothing outside.
    if (b.rb->isKinematic() && !b.hasSolidShape && b.jointUsers == 0 && !b.rb->hasMoveTarget_)
        return false;
    return true;
}

// Which bodies a joint ties to a dynamic body (only those joints can be
// simulated), for wantsWorld; a body that starts or stops being tied so
// is looked at again.
void PhysicsWorld::Impl::countJointUsers() {
    jointUsersDirty = false;
    for (auto& b : bodies) {
        b->newJointUsers = 0;
        b->countedDynamic = isDynamic(*b);
    }
    for (auto& j : joints) {
        if (j->dead || !j->joint) continue;
        PhysicsBody* own = ownBodyOf(*j->joint);
        Rigidbody* connected = j->joint->connectedBody();
        PhysicsBody* other = connected ? connected->body_ : nullptr;
        bool ownMoves = own && isDynamic(*own);
        // Held to the world, a body counts as tied whatever it is.
        bool otherMoves = other ? isDynamic(*other) : !j->joint->connectedSet_;
        if (own && otherMoves) ++own->newJointUsers;
        if (other && ownMoves) ++other->newJointUsers;
    }
    for (auto& b : bodies) {
        if ((b->jointUsers == 0) != (b->newJointUsers == 0)) queue(*b);
        b->jointUsers = b->newJointUsers;
    }
}

// Mass, damping, locks and gravity: what can change in place.
void PhysicsWorld::Impl::applyDynamics(PhysicsBody& b) {
    btRigidBody& body = *b.body;
    if (isDynamic(b)) {
        float m = b.rb->mass();
        body.setMassProps(m, b.unitInertia * m);
        body.updateInertiaTensor();
        body.setDamping(std::clamp(b.rb->drag(), 0.0f, 1.0f),
                        std::clamp(b.rb->angularDrag(), 0.0f, 1.0f));
        btVector3 lf = linearFactor(b.rb->constraints());
        btVector3 af = angularFactor(b.rb->constraints());
        body.setLinearFactor(lf);
        body.setAngularFactor(af);
        // A locked axis has no speed either.
        body.setLinearVelocity(body.getLinearVelocity() * lf);
        body.setAngularVelocity(body.getAngularVelocity() * af);
        body.setGravity(b.rb->useGravity() ? toBt(gravity * b.rb->gravityScale())
                                           : btVector3(0, 0, 0));
    } else {
        body.setMassProps(0.0f, btVector3(0, 0, 0));
        body.setGravity(btVector3(0, 0, 0));
    }
}

void PhysicsWorld::Impl::reconcileBody(PhysicsBody& b) {
    bool shapeChanged = b.shapeDirty;
    if (b.shapeDirty) rebuildShape(b);
    bool want = wantsWorld(b);
    bool dynamic = isDynamic(b);
    bool settle = b.rb && b.rb->settleDamping();
    if (b.body && b.builtSettleDamping != settle) {
        leaveWorld(b);
        b.body.reset();
    }
    int layer = layerOf(b);
    int group = b.hasSolidShape ? static_cast<int>(1u << layer) : 0;
    int mask = b.hasSolidShape ? static_cast<int>(layerMasks[layer]) : 0;
    bool membershipSame =
        b.inWorld == want && (!want || (b.addedDynamic == dynamic && b.group == group &&
                                        b.mask == mask && !shapeChanged));
    if (membershipSame) {
        if (b.inWorld && b.rb) applyDynamics(b);
        b.stateDirty = false;
        return;
    }
    bool switchedKind = b.inWorld && b.addedDynamic != dynamic;
    leaveWorld(b);
    if (switchedKind && b.rb) {
        // Kinematic to dynamic or back: the body starts from rest.
        b.rb->velocity_ = Vec3(0);
        b.rb->angularVelocity_ = Vec3(0);
    }
    b.stateDirty = false;
    if (!want) {
        if (b.rb) {
            b.rb->velocity_ = Vec3(0);
            b.rb->angularVelocity_ = Vec3(0);
        }
        return;
    }
    Vec3 pos;
    Quat rot;
    worldPose(b.object->transform(), pos, rot);
    btTransform pose = btPose(pos, rot);
    b.motion.pose = pose;
    if (!b.body) {
        btRigidBody::btRigidBodyConstructionInfo info(0.0f, &b.motion, b.shape);
        info.m_additionalDamping = settle;
        b.body = std::make_unique<btRigidBody>(info);
        b.builtSettleDamping = settle;
    }
    btRigidBody& body = *b.body;
    // Only kinematic bodies read a motion state; dynamic ones are read back directly.
    body.setMotionState(dynamic ? nullptr : &b.motion);
    body.setCollisionShape(b.shape);
    int flags = body.getCollisionFlags() &
                ~(btCollisionObject::CF_KINEMATIC_OBJECT | btCollisionObject::CF_STATIC_OBJECT |
                  btCollisionObject::CF_NO_CONTACT_RESPONSE);
    if (!b.rb)
        flags |= btCollisionObject::CF_STATIC_OBJECT;
    else if (!dynamic)
        flags |= btCollisionObject::CF_KINEMATIC_OBJECT;
    if (!b.hasSolidShape) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    body.setCollisionFlags(flags);
    body.setFlags(body.getFlags() | BT_DISABLE_WORLD_GRAVITY);
    body.setWorldTransform(pose);
    body.setInterpolationWorldTransform(pose);
    body.setActivationState(DISABLE_DEACTIVATION);
    applyDynamics(b);
    if (dynamic) {
        body.setLinearVelocity(toBt(b.rb->velocity_));
        body.setAngularVelocity(toBt(b.rb->angularVelocity_));
    } else {
        body.setLinearVelocity(btVector3(0, 0, 0));
        body.setAngularVelocity(btVector3(0, 0, 0));
    }
    body.setInterpolationLinearVelocity(body.getLinearVelocity());
    body.setInterpolationAngularVelocity(body.getAngularVelocity());
    body.clearForces();
    // A body that collides with nothing may belong in a lane: placeIslands
    // puts it where it belongs, which spares the main world's broadphase
    // a proxy made only to be dropped again.
    if (mask != 0) {
        dynamics.addRigidBody(&body, group, mask); // placeIslands may move it to a lane
        applyDynamics(b);                          // addRigidBody may reset gravity
        b.home = &dynamics;
    } else {
        b.home = nullptr;
    }
    placementDirty = true;
    b.inWorld = true;
    b.addedDynamic = dynamic;
    b.group = group;
    b.mask = mask;
    b.synced = true;
    b.syncedPosition = pos;
    b.syncedRotation = rot;
    int depth = 0;
    for (const Transform* t = b.object->transform().parent(); t; t = t->parent())
        ++depth;
    b.depth = depth;
    simulatedDirty = true;
    recheckJoints = true;
}

// ---------------------------------------------------------------- bodies

void PhysicsWorld::addBody(Rigidbody& rb) {
    if (rb.body_) return;
    PhysicsBody* b = Impl::recordOf(rb.gameObject());
    if (b && b->rb) return; // a second Rigidbody on one object is ignored
    if (!b) b = &impl_->makeBody(rb.gameObject());
    impl_->leaveWorld(*b); // a fixed holder becomes a body
    b->rb = &rb;
    b->shapeDirty = true;
    rb.body_ = b;
    impl_->queue(*b);
    impl_->recheckJoints = true;
    impl_->jointUsersDirty = true;
}

void PhysicsWorld::removeBody(Rigidbody& rb) {
    PhysicsBody* b = rb.body_;
    if (!b) return;
    impl_->leaveWorld(*b);
    rb.body_ = nullptr;
    b->rb = nullptr;
    impl_->jointUsersDirty = true;
    if (b->colliders.empty()) {
        impl_->killBody(*b);
    } else {
        b->shapeDirty = true; // its colliders stay as fixed shapes
        impl_->queue(*b);
    }
}

void PhysicsWorld::bodyChanged(Rigidbody& rb, int what) {
    PhysicsBody* b = rb.body_;
    if (!b) return;
    if (what & Rigidbody::kForces) {
        if (!b->forceQueued) {
            b->forceQueued = true;
            impl_->forceBodies.push_back(b);
        }
        // A move target brings a body left out for having nothing to do back in.
        if (rb.hasMoveTarget_ && !b->inWorld) impl_->queue(*b);
    }
    if (what & Rigidbody::kState) {
        b->stateDirty = true;
        impl_->queue(*b);
    }
    if (what & Rigidbody::kLane) impl_->placementDirty = true;
}

Vec3 PhysicsWorld::bodyVelocity(const Rigidbody& rb) const {
    const PhysicsBody* b = rb.body_;
    if (b && b->inWorld) return fromBt(b->body->getLinearVelocity());
    return rb.velocity_;
}

Vec3 PhysicsWorld::bodyAngularVelocity(const Rigidbody& rb) const {
    const PhysicsBody* b = rb.body_;
    if (b && b->inWorld) return fromBt(b->body->getAngularVelocity());
    return rb.angularVelocity_;
}

void PhysicsWorld::setBodyVelocity(Rigidbody& rb, Vec3 v) {
    PhysicsBody* b = rb.body_;
    if (b && b->inWorld && b->addedDynamic)
        b->body->setLinearVelocity(toBt(v) * b->body->getLinearFactor());
}

void PhysicsWorld::setBodyAngularVelocity(Rigidbody& rb, Vec3 w) {
    PhysicsBody* b = rb.body_;
    if (b && b->inWorld && b->addedDynamic)
        b->body->setAngularVelocity(toBt(w) * b->body->getAngularFactor());
}

void PhysicsWorld::teleportBody(Rigidbody& rb) {
    PhysicsBody* b = rb.body_;
    if (!b || !b->inWorld) return; // joining the simulation takes the transform's pose anyway
    Vec3 pos;
    Quat rot;
    impl_->worldPose(rb.transform(), pos, rot);
    btTransform pose = Impl::btPose(pos, rot);
    b->motion.pose = pose;
    b->body->setWorldTransform(pose);
    b->body->setInterpolationWorldTransform(pose);
    b->syncedPosition = pos;
    b->syncedRotation = rot;
    b->synced = true;
}

bool PhysicsWorld::bodySimulated(const Rigidbody& rb) const {
    return rb.body_ && rb.body_->inWorld;
}

// ---------------------------------------------------------------- colliders

void PhysicsWorld::addCollider(Collider& c) {
    PhysicsBody* b = c.body_ ? c.body_ : Impl::recordOf(c.gameObject());
    if (!b) b = &impl_->makeBody(c.gameObject());
    c.body_ = b;
    if (std::find(b->colliders.begin(), b->colliders.end(), &c) == b->colliders.end())
        b->colliders.push_back(&c);
    b->shapeDirty = true;
    impl_->queue(*b);
}

void PhysicsWorld::removeCollider(Collider& c) {
    PhysicsBody* b = c.body_;
    if (!b) return;
    c.body_ = nullptr;
    auto& v = b->colliders;
    v.erase(std::remove(v.begin(), v.end(), &c), v.end());
    if (!b->rb && v.empty()) {
        impl_->killBody(*b); // the object may be on its way out: let go of it now
        return;
    }
    b->shapeDirty = true;
    impl_->queue(*b);
}

void PhysicsWorld::colliderChanged(Collider& c) {
    PhysicsBody* b = c.body_;
    if (!b) return;
    b->shapeDirty = true;
    impl_->queue(*b);
}

} // namespace qv
