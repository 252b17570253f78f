/*
 * Turns joint settings into Bullet constraints and keeps them in step with later changes. Adding
 * or changing a joint only marks and queues its record; reconcileJoint then compares what is
 * wanted with what is built, and either leaves the constraint, moves its anchors or rebuilds it.
 * Bodies have to be reconciled before their joints, since a constraint needs their Bullet body,
 * pose and home. Removal takes the constraint out at once, but the record itself goes to
 * deadJoints.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/physics/BallJointConstraint.h"
#include "engine/physics/ConfigurableJoint.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>

#include <algorithm>

namespace qv {

// Null when the object has no Rigidbody or that Rigidbody has no record; reconcileJoint then wants
// no constraint.
PhysicsBody* PhysicsWorld::Impl::ownBodyOf(const ConfigurableJoint& j) const {
    Rigidbody* rb = j.gameObject().getComponent<Rigidbody>();
    return rb ? rb->body_ : nullptr;
}

// Undoes everything reconcileJoint set up, and does nothing if no constraint is built. Taking the
// joint off both bodies' lists matters to leaveWorld and killBody, which loop until a body's list
// is empty. It queues nothing, so a caller that wants the joint back must do that.
void PhysicsWorld::Impl::dropConstraint(PhysicsJoint& j) {
    if (!j.constraint) return;
    // A null home means the constraint still waits for placeIslands and is in no world yet.
    if (j.home) j.home->removeConstraint(j.constraint.get());
    j.home = nullptr;
    placementDirty = true;
    --simulatedJoints;
    for (PhysicsBody* b : {j.a, j.b}) {
        if (!b) continue;
        auto& v = b->joints;
        v.erase(std::remove(v.begin(), v.end(), &j), v.end());
    }
    j.constraint.reset();
    j.a = nullptr;
    j.b = nullptr;
}

// Needs a live record, as j.joint is dereferenced at once.
void PhysicsWorld::Impl::reconcileJoint(PhysicsJoint& j) {
    ConfigurableJoint& cj = *j.joint;
    PhysicsBody* a = ownBodyOf(cj);
    Rigidbody* connected = cj.connectedBody();
    PhysicsBody* b = connected ? connected->body_ : nullptr;
    if (!connected && cj.connectedSet_) a = nullptr; // its connected body is gone
    // Each body involved must be in the simulation and at least one must be dynamic; a joint held
    // to the world therefore needs its own body to be dynamic.
    bool want = a && a->inWorld && (!connected || (b && b->inWorld)) &&
                (isDynamic(*a) || (b && isDynamic(*b)));
    bool ball = cj.motion().x == JointMotion::Locked && cj.motion().y == JointMotion::Locked &&
                cj.motion().z == JointMotion::Locked && cj.motion().angularX == JointMotion::Free &&
                cj.motion().angularY == JointMotion::Free &&
                cj.motion().angularZ == JointMotion::Free;
    // With nothing wanted and nothing built, this holds even for a dirty record, which keeps its
    // flag until a constraint is wanted.
    bool same = want == static_cast<bool>(j.constraint) &&
                (!want || (j.a == a && j.b == b && j.ball == ball && !j.dirty));
    if (same) {
        if (j.constraint && j.anchorsDirty) setAnchors(j);
        j.anchorsDirty = false;
        return;
    }
    dropConstraint(j);
    j.dirty = false;
    j.anchorsDirty = false;
    if (!want) return;

    // Bullet bodies carry no scale, so anchors are scaled here: (0, 0.5, 0) on an object of scale
    // 2 becomes (0, 1, 0). Without a connected body the second anchor is a world position and
    // stays as it is.
    btVector3 pivotA = toBt(cj.anchor() * a->object->transform().lossyScale());
    btVector3 pivotB =
        toBt(b ? cj.connectedAnchor() * b->object->transform().lossyScale() : cj.connectedAnchor());
    btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
    if (ball) {
        j.constraint = std::make_unique<BallJointConstraint>(*a->body, bodyB, pivotA, pivotB);
    } else {
        Quat qa = fromBt(a->body->getWorldTransform().getRotation());
        Quat qb = b ? fromBt(b->body->getWorldTransform().getRotation()) : math::identity();
        // The relative rotation is taken at the first build and reused afterwards, so a rebuild
        // while the joint is bent does not make the bent pose the new zero. With b turned 30° and
        // a 90° about the same axis, it is 60°.
        if (!cj.hasRestRotation_) {
            cj.restRotation_ = glm::normalize(glm::inverse(qb) * qa);
            cj.hasRestRotation_ = true;
        }
        btTransform frameA(btQuaternion::getIdentity(), pivotA);
        btTransform frameB(toBt(cj.restRotation_), pivotB);
        auto six = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, bodyB, frameA, frameB,
                                                                    RO_XYZ);
        const ConfigurableJoint::Motion& m = cj.motion();
        // Bullet reads equal limits as locked and a lower limit above the upper as free, hence 1
        // and -1. A Limited axis with linearLimit 0.5 runs from -0.5 to 0.5.
        auto lin = [&](JointMotion mo, float& lo, float& hi) {
            if (mo == JointMotion::Locked)
                lo = hi = 0.0f;
            else if (mo == JointMotion::Limited)
                lo = -m.linearLimit, hi = m.linearLimit;
            else
                lo = 1.0f, hi = -1.0f;
        };
        // Same convention for angles, with limits given in degrees: 90 becomes about 1.571
        // radians. X has separate low and high limits, while Y and Z are symmetric about zero.
        auto ang = [&](JointMotion mo, float loDeg, float hiDeg, float& lo, float& hi) {
            if (mo == JointMotion::Locked)
                lo = hi = 0.0f;
            else if (mo == JointMotion::Limited)
                lo = loDeg * kDeg2Rad, hi = hiDeg * kDeg2Rad;
            else
                lo = 1.0f, hi = -1.0f;
        };
        btVector3 llo, lhi, alo, ahi;
        float lo, hi;
        lin(m.x, lo, hi), llo.setX(lo), lhi.setX(hi);
        lin(m.y, lo, hi), llo.setY(lo), lhi.setY(hi);
        lin(m.z, lo, hi), llo.setZ(lo), lhi.setZ(hi);
        ang(m.angularX, m.lowAngularXLimit, m.highAngularXLimit, lo, hi), alo.setX(lo),
            ahi.setX(hi);
        ang(m.angularY, -m.angularYLimit, m.angularYLimit, lo, hi), alo.setY(lo), ahi.setY(hi);
        ang(m.angularZ, -m.angularZLimit, m.angularZLimit, lo, hi), alo.setZ(lo), ahi.setZ(hi);
        six->setLinearLowerLimit(llo);
        six->setLinearUpperLimit(lhi);
        six->setAngularLowerLimit(alo);
        six->setAngularUpperLimit(ahi);
        j.constraint = std::move(six);
    }
    // The more demanding body decides: 10 and 20 give 20. At 0 no override is set and the world's
    // own count applies.
    int iters =
        std::max(a->rb ? a->rb->solverIterations() : 0, b && b->rb ? b->rb->solverIterations() : 0);
    if (iters > 0) j.constraint->setOverrideNumSolverIterations(iters);
    // Kept in the record because placeIslands adds the constraint again when it moves. Bullet's
    // argument has the opposite sense, disabling collision between the linked bodies.
    j.linkedCollide = cj.enableCollision();
    // A body waiting for placeIslands takes its joints along there.
    if (a->home) a->home->addConstraint(j.constraint.get(), !j.linkedCollide);
    j.home = a->home;
    placementDirty = true;
    ++simulatedJoints;
    j.a = a;
    j.b = b;
    j.ball = ball;
    // Listed on both bodies, so whichever leaves the world first takes the constraint down.
    a->joints.push_back(&j);
    if (b) b->joints.push_back(&j);
}

// Moves the pivots of a built constraint in place; j.a and j.constraint must be set, which
// reconcileJoint checks first.
void PhysicsWorld::Impl::setAnchors(PhysicsJoint& j) {
    ConfigurableJoint& cj = *j.joint;
    btVector3 pivotA = toBt(cj.anchor() * j.a->object->transform().lossyScale());
    btVector3 pivotB = toBt(j.b ? cj.connectedAnchor() * j.b->object->transform().lossyScale()
                                : cj.connectedAnchor());
    // j.ball was stored when the constraint was built, so it tells which type the cast may assume.
    if (j.ball) {
        auto* p2p = static_cast<btPoint2PointConstraint*>(j.constraint.get());
        p2p->setPivotA(pivotA);
        p2p->setPivotB(pivotB);
    } else {
        auto* six = static_cast<btGeneric6DofSpring2Constraint*>(j.constraint.get());
        six->setFrames(btTransform(btQuaternion::getIdentity(), pivotA),
                       btTransform(toBt(cj.restRotation_), pivotB));
    }
}

// ---------------------------------------------------------------- joints

void PhysicsWorld::addJoint(ConfigurableJoint& j) {
    if (j.joint_) return;
    auto rec = std::make_unique<PhysicsJoint>();
    rec->joint = &j;
    rec->index = impl_->joints.size();
    j.joint_ = rec.get();
    // The queue can refer to the record before it is stored, since moving the unique_ptr does not
    // move the record.
    impl_->queue(*rec);
    impl_->jointUsersDirty = true;
    impl_->joints.push_back(std::move(rec));
}

void PhysicsWorld::removeJoint(ConfigurableJoint& j) {
    PhysicsJoint* rec = j.joint_;
    if (!rec) return;
    impl_->dropConstraint(*rec);
    j.joint_ = nullptr;
    rec->dead = true;
    impl_->jointUsersDirty = true;
    rec->joint = nullptr;
    auto& v = impl_->joints;
    size_t i = rec->index;
    // The last record fills the gap to avoid shifting the rest: removing place 1 of 5 moves record
    // 4 there and sets its index to 1. The removed record stays alive in deadJoints, as it may
    // still be queued.
    std::unique_ptr<PhysicsJoint> own = std::move(v[i]);
    if (i + 1 != v.size()) {
        v[i] = std::move(v.back());
        v[i]->index = i;
    }
    v.pop_back();
    impl_->deadJoints.push_back(std::move(own));
}

// Changed anchors alone avoid a rebuild. Other changes may alter which bodies are tied, so the
// joint users are counted again too.
void PhysicsWorld::jointChanged(ConfigurableJoint& j, bool anchorsOnly) {
    PhysicsJoint* rec = j.joint_;
    if (!rec) return;
    if (anchorsOnly) {
        rec->anchorsDirty = true;
    } else {
        rec->dirty = true;
        impl_->jointUsersDirty = true;
    }
    impl_->queue(*rec);
}

// Already true for a constraint that is built but still waiting for placeIslands.
bool PhysicsWorld::jointSimulated(const ConfigurableJoint& j) const {
    return j.joint_ && j.joint_->constraint;
}

} // namespace qv
