#pragma once
// The physics simulation of a world (Bullet inside): made on first use by
// the physics components, stepped at frame step 4 in fixed steps of 1/60 s
// of scaled time. At time scale 0 there are no steps and nothing moves.
//
// Each step:
//   1. changes made since the last step take effect (bodies added, parked,
//      released, shapes rebuilt, joints made or dropped);
//   2. kinematic bodies and fixed colliders take their transforms' poses;
//      dynamic bodies whose transforms were moved are teleported there;
//   3. `substeps` solver passes of 1/60 / substeps each, with the forces
//      gathered since the last step;
//   4. dynamic bodies write their world poses back to their transforms,
//      parents before children.
//
// Layers: every body has a layer 0..31; two bodies meet only when the layer
// table says their layers collide (all pairs do by default).
//
// Islands (bodies linked by joints) whose layers collide with nothing, such
// as the links of a hanging cable, are simulated in lanes of their own,
// stepped in parallel on a few threads. Which island goes to which lane does
// not depend on the number of threads, so a step gives the same result bit
// for bit with one thread (the web build) or many.
#include "engine/core/WorldSystem.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class World;
class Rigidbody;
class Collider;
class ConfigurableJoint;

class PhysicsWorld : public WorldSystem {
public:
    static constexpr int kLayerCount = 32;

    explicit PhysicsWorld(World& world);
    ~PhysicsWorld() override;

    Vec3 gravity() const;
    void setGravity(Vec3 g);
    // Joint solver iterations per pass (default 10).
    int solverIterations() const;
    void setSolverIterations(int n);
    // Solver passes per 1/60 s step (default 1). More passes keep long joint
    // chains from stretching; the cost grows with them, but parked bodies
    // cost nothing.
    int substeps() const;
    void setSubsteps(int n);

    // The share of a joint's error that the solver closes in one pass
    // (default 0.2): higher pulls a stretched chain together faster.
    float jointErrorReduction() const;
    void setJointErrorReduction(float erp);
    // Lanes whose island is an open chain of ball joints between moving
    // bodies (a hanging cable) are stepped by a direct solve of the chain
    // (ChainSolver): exact joint impulses each pass and joint errors closed
    // by moving the links, not by speed, so far fewer passes keep it from
    // stretching. Default off: every lane is stepped by Bullet's solver.
    bool directChainSolve() const;
    void setDirectChainSolve(bool on);
    // Threads that step the lanes, counting the caller's; 0 (the default)
    // takes one per core the process may run on, up to a few.
    int threadCount() const;
    void setThreadCount(int n);

    void setLayersCollide(int a, int b, bool collide);
    bool layersCollide(int a, int b) const;

    // Counts, for tests and benchmarks.
    int bodyCount() const;          // bodies and fixed collider holders known
    int simulatedBodyCount() const; // of those, the ones in the simulation
    int jointCount() const;
    int simulatedJointCount() const;
    uint64_t stepCount() const;
    int laneCount() const; // lanes simulated in the last step

    void fixedStep(float dt) override;
    // Within a frame the bodies' poses reach their transforms after the last
    // step only: nothing reads them in between, and the simulation keeps its
    // own poses, so the frame ends with the same transforms.
    void fixedStepOfFrame(float dt, bool last) override;
    int order() const override { return -100; }
    // Checks every record's place, flags, dirty-list membership and Bullet
    // world against the lists they index (debug and sanitizer builds).
    void validate(std::vector<std::string>& problems) const override;

    struct Impl;

private:
    friend class Rigidbody;
    friend class Collider;
    friend class ConfigurableJoint;

    void addBody(Rigidbody& rb);
    void removeBody(Rigidbody& rb);
    void bodyChanged(Rigidbody& rb, int what);
    Vec3 bodyVelocity(const Rigidbody& rb) const;
    Vec3 bodyAngularVelocity(const Rigidbody& rb) const;
    void setBodyVelocity(Rigidbody& rb, Vec3 v);
    void setBodyAngularVelocity(Rigidbody& rb, Vec3 w);
    void teleportBody(Rigidbody& rb);
    bool bodySimulated(const Rigidbody& rb) const;

    void addCollider(Collider& c);
    void removeCollider(Collider& c);
    void colliderChanged(Collider& c);

    void addJoint(ConfigurableJoint& j);
    void removeJoint(ConfigurableJoint& j);
    void jointChanged(ConfigurableJoint& j, bool anchorsOnly);
    bool jointSimulated(const ConfigurableJoint& j) const;

    std::unique_ptr<Impl> impl_;
};

} // namespace qv
