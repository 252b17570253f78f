#pragma once
// Private to engine/physics: the simulation behind PhysicsWorld. Its work is
// spread over files by concern:
//   PhysicsShapes.cpp   colliders into Bullet shapes
//   PhysicsBodies.cpp   bodies joining and leaving the simulation
//   PhysicsJoints.cpp   joints into constraints
//   PhysicsIslands.cpp  islands into lanes
//   PhysicsStep.cpp     the fixed step
#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/Collider.h"
#include "engine/physics/PhysicsLane.h"
#include "engine/physics/PhysicsRecords.h"
#include "engine/physics/PhysicsWorkers.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"

#include <btBulletDynamicsCommon.h>

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

namespace detail {

inline btVector3 toBt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
inline Vec3 fromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
inline btQuaternion toBt(Quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
inline Quat fromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

// Pairs the main simulation looks at: the layers must meet, and at least one
// of the two must be a moving body. Fixed colliders and kinematic bodies push
// nothing and nothing reads their contacts, yet a stage builds its figures and
// the runner's colliders on top of each other before it lays them out (over
// 3,000 such pairs on stage 3 until then). A body that turns dynamic re-enters
// the simulation, so its pairs are looked at afresh.
struct MovingPairsFilter : btOverlapFilterCallback {
    bool needBroadphaseCollision(btBroadphaseProxy* a, btBroadphaseProxy* b) const override {
        if ((a->m_collisionFilterGroup & b->m_collisionFilterMask) == 0 ||
            (b->m_collisionFilterGroup & a->m_collisionFilterMask) == 0)
            return false;
        const auto* x = static_cast<const btCollisionObject*>(a->m_clientObject);
        const auto* y = static_cast<const btCollisionObject*>(b->m_clientObject);
        return !(x->isStaticOrKinematicObject() && y->isStaticOrKinematicObject());
    }
};

} // namespace detail

using detail::fromBt;
using detail::LaneCollision;
using detail::PhysicsBody;
using detail::PhysicsJoint;
using detail::PhysicsLane;
using detail::toBt;

struct PhysicsWorld::Impl {
    explicit Impl(World& w) : world(w) {
        dynamics.getPairCache()->setOverlapFilterCallback(&movingPairs);
        dynamics.setGravity(toBt(gravity));
        dynamics.getSolverInfo().m_numIterations = iterations;
        for (uint32_t& m : layerMasks)
            m = 0xffffffffu;
    }
    ~Impl() {
        for (auto& j : joints)
            if (j->constraint && j->home) j->home->removeConstraint(j->constraint.get());
        for (auto& b : bodies)
            if (b->inWorld && b->home) b->home->removeRigidBody(b->body.get());
        joints.clear();
        bodies.clear();
    }

    World& world;
    btDefaultCollisionConfiguration config;
    btCollisionDispatcher dispatcher{&config};
    btDbvtBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    detail::MovingPairsFilter movingPairs; // outlives the simulation that asks it
    btDiscreteDynamicsWorld dynamics{&dispatcher, &broadphase, &solver, &config};
    btEmptyShape emptyShape;

    Vec3 gravity{0, -9.81f, 0};
    int iterations = 10;
    int substeps = 1;
    uint32_t layerMasks[kLayerCount];
    uint64_t steps = 0;

    std::vector<std::unique_ptr<PhysicsBody>> bodies;
    std::vector<std::unique_ptr<PhysicsJoint>> joints;
    std::vector<std::unique_ptr<PhysicsBody>> deadBodies;
    std::vector<std::unique_ptr<PhysicsJoint>> deadJoints;
    std::vector<PhysicsBody*> dirtyBodies;
    std::vector<PhysicsJoint*> dirtyJoints;
    std::vector<PhysicsBody*> forceBodies;
    std::vector<PhysicsBody*> simulated;   // in the dynamics world, parents first
    std::vector<PhysicsBody*> moveTargets; // kinematic bodies moving this step
    bool simulatedDirty = true;
    bool recheckJoints = false;
    int simulatedJoints = 0;

    // Islands that collide with nothing go to lanes: island k (in the order of
    // their first body in `simulated`) to lane k, whatever the number of
    // threads, so a step gives the same numbers on any machine. One island to
    // a lane: islands sharing a lane made each other's numbers depend on what
    // the other had done (a replay of a run parted from the run on the first
    // cable the runner reached beyond the start). The cap only guards memory;
    // a stage holds at most 64 towers of six cables.
    static constexpr int kLanes = 1024;
    LaneCollision laneCollision; // outlives the lanes
    std::vector<std::unique_ptr<PhysicsLane>> lanes;
    int lanesInUse = 0;
    bool placementDirty = true;
    bool jointUsersDirty = true;
    int threadsWanted = 0; // 0: one per core the process may run on
    bool directChains = false;
    std::unique_ptr<PhysicsWorkers> workers;

    // The transform's world pose (the transforms keep their parents' poses).
    static void worldPose(const Transform& t, Vec3& pos, Quat& rot) {
        pos = t.position();
        rot = t.rotation();
    }

    static void setWorldPose(Transform& t, Vec3 pos, Quat rot) {
        const Transform* p = t.parent();
        if (!p) {
            t.setLocalPosition(pos);
            t.setLocalRotation(rot);
            return;
        }
        t.setLocalPosition(p->inverseTransformPoint(pos));
        t.setLocalRotation(glm::normalize(glm::inverse(p->rotation()) * rot));
    }

    static btTransform btPose(Vec3 p, Quat q) { return btTransform(toBt(q), toBt(p)); }

    static bool isDynamic(const PhysicsBody& b) { return b.rb && !b.rb->isKinematic(); }

    int clampLayer(int layer) const { return layer < 0 ? 0 : (layer >= kLayerCount ? 0 : layer); }

    int layerOf(const PhysicsBody& b) const {
        if (b.rb) return clampLayer(b.rb->layer());
        return b.colliders.empty() ? 0 : clampLayer(b.colliders.front()->layer());
    }

    void queue(PhysicsBody& b) {
        if (b.queued) return;
        b.queued = true;
        dirtyBodies.push_back(&b);
    }
    void queue(PhysicsJoint& j) {
        if (j.queued) return;
        j.queued = true;
        dirtyJoints.push_back(&j);
    }

    // PhysicsBodies.cpp
    // The record of an object's body or fixed colliders, through the
    // component that holds it (its Rigidbody or one of its colliders).
    static PhysicsBody* recordOf(const GameObject& g);
    PhysicsBody& makeBody(GameObject& object);
    void leaveWorld(PhysicsBody& b);
    void killBody(PhysicsBody& b);
    static btVector3 linearFactor(RigidbodyConstraints c);
    static btVector3 angularFactor(RigidbodyConstraints c);
    bool wantsWorld(const PhysicsBody& b) const;
    // Which bodies a joint ties to a dynamic body (only those joints can be
    // simulated), for wantsWorld; a body that starts or stops being tied so
    // is looked at again.
    void countJointUsers();
    // Mass, damping, locks and gravity: what can change in place.
    void applyDynamics(PhysicsBody& b);
    void reconcileBody(PhysicsBody& b);

    // PhysicsShapes.cpp
    void rebuildShape(PhysicsBody& b);

    // PhysicsJoints.cpp
    PhysicsBody* ownBodyOf(const ConfigurableJoint& j) const;
    void dropConstraint(PhysicsJoint& j);
    void reconcileJoint(PhysicsJoint& j);
    void setAnchors(PhysicsJoint& j);

    // PhysicsIslands.cpp
    // Finds the islands (bodies linked by joints) and moves each that
    // collides with nothing, holds a dynamic body and is not held to the
    // world itself into its lane; everything else stays in the main simulation.
    void placeIslands();
    PhysicsWorkers& workerPool();

    // PhysicsStep.cpp
    void reconcile();
    void takeTransforms();
    void applyImpulses();
    // Cuts a spin faster than the body allows down to its limit, same axis.
    static void capSpin(PhysicsBody& b);
    // Forces of the bodies in one simulation (they are cleared after each of its passes).
    void applyForces(const btDiscreteDynamicsWorld& world);
    void clearForces();
    // The simulated poses to the transforms (and the spin caps, every step);
    // `poses` false leaves the dynamic bodies' transforms for a later step.
    void writeBack(bool poses);
    void step(float dt, bool writePoses);
};

} // namespace qv
