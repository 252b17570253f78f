/*
 * Decides which Bullet world each simulated body is stepped in and carries its constraints along.
 * Joints group the bodies by union-find, each group that qualifies gets a number, and that number
 * picks a lane. Bodies and constraints whose home differs from the result are then moved, which
 * also takes in those still waiting with a null home. The simulated list must hold the bodies of
 * each built constraint, because groups are looked up by slot.
 */
#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>
#include <numeric>
#include <vector>

namespace qv {

// Finds the islands (bodies linked by joints) and moves each that
// collides with nothing, holds a dynamic body and is not held to the
// world itself into its lane; everything else stays in the main simulation.
void PhysicsWorld::Impl::placeIslands() {
    placementDirty = false;
    const size_t n = simulated.size();
    for (size_t i = 0; i < n; ++i)
        simulated[i]->slot = static_cast<int>(i);
    std::vector<int> parent(n);
    std::iota(parent.begin(), parent.end(), 0);
    // Returns the root of a group and halves the path on the way: with parents 3 to 2, 2 to 1 and
    // 1 to 0, find(3) points 3 at 1 and returns 0.
    auto find = [&](int x) {
        while (parent[static_cast<size_t>(x)] != x)
            x = parent[static_cast<size_t>(x)] =
                parent[static_cast<size_t>(parent[static_cast<size_t>(x)])];
        return x;
    };
    std::vector<char> heldToWorld(n, 0);
    for (auto& j : joints) {
        if (!j->constraint) continue;
        if (j->b)
            parent[static_cast<size_t>(find(j->a->slot))] = find(j->b->slot);
        else
            heldToWorld[static_cast<size_t>(j->a->slot)] = 1;
    }
    // Both flags are kept at the group's root, so a single body with a nonzero mask, a plane shape
    // or a tie to the world keeps its whole group out of the lanes.
    std::vector<char> quiet(n, 1), moving(n, 0);
    for (size_t i = 0; i < n; ++i) {
        auto r = static_cast<size_t>(find(static_cast<int>(i)));
        if (simulated[i]->mask != 0 || heldToWorld[i] || simulated[i]->isPlane) quiet[r] = 0;
        if (isDynamic(*simulated[i])) moving[r] = 1;
    }
    std::vector<int> island(n, -1);
    int islands = 0;
    for (size_t i = 0; i < n; ++i) {
        auto r = static_cast<size_t>(find(static_cast<int>(i)));
        if (quiet[r] && moving[r] && island[r] < 0) island[r] = islands++;
    }
    lanesInUse = std::min(islands, kLanes);
    while (static_cast<int>(lanes.size()) < lanesInUse) {
        lanes.push_back(std::make_unique<PhysicsLane>(laneCollision));
        lanes.back()->dynamics.setGravity(toBt(gravity));
        lanes.back()->dynamics.getSolverInfo() = dynamics.getSolverInfo();
    }
    for (auto& lane : lanes)
        lane->passes = lane->iterations = 0;
    for (size_t i = 0; i < n; ++i) {
        int k = island[static_cast<size_t>(find(static_cast<int>(i)))];
        if (k < 0 || k >= kLanes || !isDynamic(*simulated[i])) continue;
        PhysicsLane& lane = *lanes[static_cast<size_t>(k)];
        // The highest request among the dynamic bodies wins: 4 and 10 give 10.
        lane.passes = std::max(lane.passes, simulated[i]->rb->lanePasses());
        lane.iterations = std::max(lane.iterations, simulated[i]->rb->laneIterations());
    }
    for (auto& lane : lanes)
        lane->dynamics.getSolverInfo().m_numIterations =
            lane->iterations > 0 ? lane->iterations : iterations;
    // A negative number means the main world. Numbers from kLanes up wrap round, so island kLanes
    // shares lane 0.
    auto target = [&](const PhysicsBody& b) {
        int k = island[static_cast<size_t>(find(b.slot))];
        return k < 0 ? &dynamics : &lanes[static_cast<size_t>(k % kLanes)]->dynamics;
    };
    // Constraints leave first: a world must never hold one whose bodies it lacks.
    for (auto& j : joints)
        if (j->constraint && j->home && j->home != target(*j->a)) {
            j->home->removeConstraint(j->constraint.get());
            j->home = nullptr;
        }
    for (PhysicsBody* b : simulated) {
        btDiscreteDynamicsWorld* t = target(*b);
        if (b->home == t) continue;
        if (b->home) b->home->removeRigidBody(b->body.get());
        t->addRigidBody(b->body.get(), b->group, b->mask);
        if (b->rb) applyDynamics(*b);
        b->home = t;
    }
    // Constraints go in once the bodies are placed, including those reconcileJoint built while
    // body a had no home. Both ends are in one group, so a's target is b's as well.
    for (auto& j : joints)
        if (j->constraint && !j->home) {
            j->home = target(*j->a);
            j->home->addConstraint(j->constraint.get(), !j->linkedCollide);
        }
    // Chains come last because rebuild is handed the lane's world, which must already have its
    // final bodies and constraints.
    for (size_t k = 0; k < lanes.size(); ++k) {
        PhysicsLane& lane = *lanes[k];
        if (directChains && static_cast<int>(k) < lanesInUse)
            lane.chain.rebuild(lane.dynamics);
        else
            lane.chain.clear();
    }
}

PhysicsWorkers& PhysicsWorld::Impl::workerPool() {
    if (!workers) workers = std::make_unique<PhysicsWorkers>(threadsWanted);
    return *workers;
}

} // namespace qv
