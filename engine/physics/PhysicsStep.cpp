#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <cmath>

namespace qv {

void PhysicsWorld::Impl::reconcile() {
    // Bodies first: joints need to know who is in the simulation. A body
    // turning dynamic or kinematic changes which of its partners joints tie.
    constexpr int kRounds = 4;
    for (int round = 0;; ++round) {
        if (round == kRounds) {
            // Still changing after the last round: the bodies whose joints now
            // tie them otherwise are looked at in the next step.
            if (jointUsersDirty)
                world.log().warningf("physics: bodies still changing kind after {} rounds; the "
                                     "rest waits for the next step",
                                     kRounds);
            break;
        }
        if (jointUsersDirty) countJointUsers();
        if (dirtyBodies.empty()) break;
        for (size_t i = 0; i < dirtyBodies.size(); ++i) {
            PhysicsBody* b = dirtyBodies[i];
            b->queued = false;
            if (b->dead) continue;
            if (!b->rb && b->colliders.empty()) {
                killBody(*b);
                continue;
            }
            if (isDynamic(*b) != b->countedDynamic) jointUsersDirty = true;
            reconcileBody(*b);
        }
        dirtyBodies.clear();
    }
    if (recheckJoints) {
        recheckJoints = false;
        for (auto& j : joints)
            queue(*j);
    }
    for (size_t i = 0; i < dirtyJoints.size(); ++i) {
        PhysicsJoint* j = dirtyJoints[i];
        j->queued = false;
        if (!j->dead) reconcileJoint(*j);
    }
    dirtyJoints.clear();
    if (simulatedDirty) {
        simulatedDirty = false;
        simulated.clear();
        for (auto& b : bodies)
            if (b->inWorld) simulated.push_back(b.get());
        std::stable_sort(
            simulated.begin(), simulated.end(),
            [](const PhysicsBody* x, const PhysicsBody* y) { return x->depth < y->depth; });
    }
    if (placementDirty) placeIslands();
}

void PhysicsWorld::Impl::takeTransforms() {
    for (PhysicsBody* b : simulated) {
        Vec3 pos;
        Quat rot;
        worldPose(b->object->transform(), pos, rot);
        bool moved = !b->synced || pos != b->syncedPosition || rot != b->syncedRotation;
        if (moved) {
            b->syncedPosition = pos;
            b->syncedRotation = rot;
            b->synced = true;
            // Jump there: a dynamic body keeps its velocity, a kinematic or
            // fixed one has none from this.
            btTransform pose = btPose(pos, rot);
            b->motion.pose = pose;
            b->body->setWorldTransform(pose);
            b->body->setInterpolationWorldTransform(pose);
            if (!b->rb) b->home->updateSingleAabb(b->body.get());
        }
        if (b->rb && !b->addedDynamic && b->rb->hasMoveTarget_) {
            // Bullet moves it there during the step, with the speed that takes.
            b->motion.pose = btPose(b->rb->movePosition_, b->rb->moveRotation_);
            moveTargets.push_back(b);
        }
    }
}

void PhysicsWorld::Impl::applyImpulses() {
    for (PhysicsBody* b : forceBodies) {
        if (b->dead || !b->rb || !b->inWorld || !b->addedDynamic) continue;
        Rigidbody& rb = *b->rb;
        btRigidBody& body = *b->body;
        if (rb.pendingImpulse_ != Vec3(0)) body.applyCentralImpulse(toBt(rb.pendingImpulse_));
        if (rb.pendingTorqueImpulse_ != Vec3(0))
            body.applyTorqueImpulse(toBt(rb.pendingTorqueImpulse_));
        if (rb.pendingAngularVelocityChange_ != Vec3(0))
            body.setAngularVelocity(body.getAngularVelocity() +
                                    toBt(rb.pendingAngularVelocityChange_) *
                                        body.getAngularFactor());
        capSpin(*b);
    }
}

// Cuts a spin faster than the body allows down to its limit, same axis.
void PhysicsWorld::Impl::capSpin(PhysicsBody& b) {
    btVector3 w = b.body->getAngularVelocity();
    float limit = b.rb->maxAngularVelocity();
    float speed2 = w.length2();
    if (speed2 > limit * limit) b.body->setAngularVelocity(w * (limit / std::sqrt(speed2)));
}

// Forces of the bodies in one simulation (they are cleared after each of its passes).
void PhysicsWorld::Impl::applyForces(const btDiscreteDynamicsWorld& world) {
    for (PhysicsBody* b : forceBodies) {
        if (b->dead || !b->rb || !b->inWorld || !b->addedDynamic || b->home != &world) continue;
        if (b->rb->pendingForce_ != Vec3(0)) b->body->applyCentralForce(toBt(b->rb->pendingForce_));
        if (b->rb->pendingTorque_ != Vec3(0)) b->body->applyTorque(toBt(b->rb->pendingTorque_));
    }
}

void PhysicsWorld::Impl::clearForces() {
    for (PhysicsBody* b : forceBodies) {
        b->forceQueued = false;
        if (b->dead || !b->rb) continue;
        b->rb->clearPending();
    }
    forceBodies.clear();
}

void PhysicsWorld::Impl::writeBack(bool poses) {
    for (PhysicsBody* b : moveTargets) {
        if (b->dead || !b->inWorld) continue;
        const btTransform& t = b->motion.pose;
        Transform& tr = b->object->transform();
        setWorldPose(tr, fromBt(t.getOrigin()), glm::normalize(fromBt(t.getRotation())));
        worldPose(tr, b->syncedPosition, b->syncedRotation);
    }
    moveTargets.clear();
    for (PhysicsBody* b : simulated) {
        if (!b->addedDynamic) continue;
        if (b->rb) capSpin(*b);
        if (!poses) continue;
        const btTransform& t = b->body->getWorldTransform();
        Vec3 pos = fromBt(t.getOrigin());
        Quat rot = glm::normalize(fromBt(t.getRotation()));
        if (!math::isFinite(pos) || !math::isFinite(rot)) continue;
        Transform& tr = b->object->transform();
        setWorldPose(tr, pos, rot);
        worldPose(tr, b->syncedPosition, b->syncedRotation);
        b->synced = true;
    }
}

void PhysicsWorld::Impl::step(float dt, bool writePoses) {
    reconcile();
    takeTransforms();
    applyImpulses();
    const int worldPasses = std::max(1, substeps);
    auto passes = [&](btDiscreteDynamicsWorld& w, ChainSolver* chain, int asked) {
        const int n = asked > 0 ? asked : worldPasses;
        const float h = dt / static_cast<float>(n);
        bool direct = chain && chain->usable();
        for (int i = 0; i < n; ++i) {
            applyForces(w);
            if (direct && chain->step(h)) continue;
            direct = false;
            w.stepSimulation(h, 0, h);
        }
    };
    auto lanePasses = [&](size_t k) {
        passes(lanes[k]->dynamics, &lanes[k]->chain, lanes[k]->passes);
    };
    if (lanesInUse < 2) {
        // One lane (a cable in play) is not worth waking the threads for.
        passes(dynamics, nullptr, 0);
        if (lanesInUse == 1) lanePasses(0);
    } else {
        // The lanes share nothing with each other or the main simulation.
        workerPool().run(lanesInUse + 1, [&](int k) {
            if (k == 0)
                passes(dynamics, nullptr, 0);
            else
                lanePasses(static_cast<size_t>(k - 1));
        });
    }
    clearForces();
    writeBack(writePoses);
    // Records let go of since the last step are no longer in any list.
    deadBodies.clear();
    deadJoints.clear();
    ++steps;
}

} // namespace qv
