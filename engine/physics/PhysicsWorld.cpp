/*
 * Settings and counters of the physics world, forwarded to Impl, which holds the state. A setter
 * either writes straight into the main Bullet world and the lanes, or leaves a flag or queue entry
 * that the next step's reconcile() acts on. Both step entry points lead to Impl::step() and differ
 * only in whether poses are written back.
 */
#include "engine/physics/PhysicsWorld.h"

#include "engine/physics/PhysicsWorldImpl.h"

#include <algorithm>

namespace qv {

// ---------------------------------------------------------------- public

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {}
// Defined here because the header only declares Impl, and unique_ptr needs the full type to delete
// it.
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}
// Bullet keeps gravity in each body as well as in the world, so the simulated bodies are gone over
// once the worlds have the new value.
void PhysicsWorld::setGravity(Vec3 g) {
    impl_->gravity = g;
    impl_->dynamics.setGravity(toBt(g));
    for (auto& lane : impl_->lanes)
        lane->dynamics.setGravity(toBt(g));
    for (PhysicsBody* b : impl_->simulated)
        if (b->inWorld && b->rb) impl_->applyDynamics(*b);
}

int PhysicsWorld::solverIterations() const {
    return impl_->iterations;
}
void PhysicsWorld::setSolverIterations(int n) {
    impl_->iterations = std::max(1, n);
    impl_->dynamics.getSolverInfo().m_numIterations = impl_->iterations;
    // A lane whose own iteration count is not 0 keeps it; 0 means it follows the world's.
    for (auto& lane : impl_->lanes)
        if (lane->iterations == 0)
            lane->dynamics.getSolverInfo().m_numIterations = impl_->iterations;
}

float PhysicsWorld::jointErrorReduction() const {
    return impl_->dynamics.getSolverInfo().m_erp;
}
void PhysicsWorld::setJointErrorReduction(float erp) {
    erp = std::clamp(erp, 0.0f, 1.0f);
    impl_->dynamics.getSolverInfo().m_erp = erp;
    for (auto& lane : impl_->lanes)
        lane->dynamics.getSolverInfo().m_erp = erp;
}

bool PhysicsWorld::directChainSolve() const {
    return impl_->directChains;
}
// Which lanes are solved directly is settled when islands are placed, so a real change asks for a
// new placement in the next step.
void PhysicsWorld::setDirectChainSolve(bool on) {
    if (impl_->directChains == on) return;
    impl_->directChains = on;
    impl_->placementDirty = true;
}

// Before a pool exists this answers with the count that one would get.
int PhysicsWorld::threadCount() const {
    return impl_->workers ? impl_->workers->threadCount()
                          : PhysicsWorkers::threadsFor(impl_->threadsWanted);
}
// Negative counts become 0. The old pool is dropped at once, so this must not be called while a
// step runs.
void PhysicsWorld::setThreadCount(int n) {
    impl_->threadsWanted = std::max(0, n);
    impl_->workers.reset();
}
int PhysicsWorld::laneCount() const {
    return impl_->lanesInUse;
}

int PhysicsWorld::substeps() const {
    return impl_->substeps;
}
// At least one pass, as step() divides dt by this number.
void PhysicsWorld::setSubsteps(int n) {
    impl_->substeps = std::clamp(n, 1, 64);
}

// The table is kept symmetric: for layers 2 and 5, bit 5 of mask 2 and bit 2 of mask 5 change
// together. That is why reading one side is enough to tell whether anything changes.
void PhysicsWorld::setLayersCollide(int a, int b, bool collide) {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return;
    uint32_t& ma = impl_->layerMasks[a];
    uint32_t& mb = impl_->layerMasks[b];
    bool was = (ma >> b) & 1u;
    if (was == collide) return;
    if (collide) {
        ma |= 1u << b;
        mb |= 1u << a;
    } else {
        ma &= ~(1u << b);
        mb &= ~(1u << a);
    }
    // Every body is queued, so that reconcile() goes over them all with the new masks.
    for (auto& body : impl_->bodies)
        impl_->queue(*body);
}

bool PhysicsWorld::layersCollide(int a, int b) const {
    if (a < 0 || b < 0 || a >= kLayerCount || b >= kLayerCount) return false;
    return (impl_->layerMasks[a] >> b) & 1u;
}

int PhysicsWorld::bodyCount() const {
    return static_cast<int>(impl_->bodies.size());
}
int PhysicsWorld::simulatedBodyCount() const {
    int n = 0;
    for (auto& b : impl_->bodies)
        if (b->inWorld) ++n;
    return n;
}
int PhysicsWorld::jointCount() const {
    return static_cast<int>(impl_->joints.size());
}
int PhysicsWorld::simulatedJointCount() const {
    return impl_->simulatedJoints;
}
uint64_t PhysicsWorld::stepCount() const {
    return impl_->steps;
}

void PhysicsWorld::fixedStep(float dt) {
    impl_->step(dt, true);
}

// Without the write-back, step() still simulates fully and caps spins; only the transforms of
// dynamic bodies wait for the last step.
void PhysicsWorld::fixedStepOfFrame(float dt, bool last) {
    impl_->step(dt, last);
}

} // namespace qv
