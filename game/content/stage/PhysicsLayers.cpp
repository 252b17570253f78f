/*
 * Writes the solver settings into the world, then switches layer pairs off, never on.
 */
#include "game/content/stage/PhysicsLayers.h"

#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"

void configurePhysics(qv::World& world) {
    qv::PhysicsWorld& physics = world.system<qv::PhysicsWorld>();
    physics.setSubsteps(kPhysicsSubsteps);
    physics.setSolverIterations(kPhysicsIterations);
    physics.setJointErrorReduction(kPhysicsJointErrorReduction);
    physics.setDirectChainSolve(true);
    for (int other = 0; other < qv::PhysicsWorld::kLayerCount; ++other) {
        // The loop reaches the cable layer itself too, so cables also pass through one another.
        physics.setLayersCollide(kLayerCable, other, false);
        if (other != kLayerDefault) physics.setLayersCollide(kLayerGround, other, false);
    }
}
