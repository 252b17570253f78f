#pragma once
// Private to engine/physics: the simulations of their own in which islands
// that collide with nothing are stepped, and what they share.
#include "engine/physics/ChainSolver.h"
#include "engine/physics/LaneDynamicsWorld.h"
#include "engine/physics/NoPairsBroadphase.h"

#include <btBulletDynamicsCommon.h>

namespace qv::detail {

// What the lanes' simulations share: their collision set-up. A lane never
// reports a pair, so its dispatcher is never asked for an algorithm or a
// contact and only ever reads its (empty) list of contacts; one serves every
// lane, on any thread, instead of a table of 2,592 entries built per lane.
struct LaneCollision {
    static btDefaultCollisionConstructionInfo smallPools() {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = 1; // it never has a contact
        info.m_defaultMaxCollisionAlgorithmPoolSize = 1;
        return info;
    }
    btDefaultCollisionConfiguration config{smallPools()};
    btCollisionDispatcher dispatcher{&config};
};

// A simulation of its own for islands (bodies linked by joints) that collide
// with nothing: no broadphase tree, no narrow phase, and it can be stepped on
// another thread, since nothing in it touches anything outside.
struct PhysicsLane {
    explicit PhysicsLane(LaneCollision& collision)
        : dynamics{&collision.dispatcher, &broadphase, &solver, &collision.config} {}
    NoPairsBroadphase broadphase;
    btSequentialImpulseConstraintSolver solver;
    LaneDynamicsWorld dynamics;
    ChainSolver chain; // steps the lane instead of Bullet when its island is a chain
    // What its island's bodies ask for (Rigidbody::lanePasses, laneIterations); 0: the world's.
    int passes = 0;
    int iterations = 0;
};

} // namespace qv::detail
