#pragma once
// Private to engine/physics: what the simulation keeps for each body (or
// holder of fixed colliders) and each joint, kept by hand by PhysicsWorld.
#include "engine/math/Math.h"

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <vector>

namespace qv {

class Collider;
class ConfigurableJoint;
class GameObject;
class Rigidbody;

namespace detail {

// Holds the pose a kinematic body is to take; Bullet reads it every step.
class TargetMotionState : public btMotionState {
public:
    void getWorldTransform(btTransform& t) const override { t = pose; }
    void setWorldTransform(const btTransform&) override {} // dynamic poses are read directly
    btTransform pose = btTransform::getIdentity();
};

struct PhysicsJoint;

struct PhysicsBody {
    Rigidbody* rb = nullptr; // null: a holder of fixed colliders
    GameObject* object = nullptr;
    std::vector<Collider*> colliders;
    std::vector<PhysicsJoint*> joints; // constraints built on this body
    size_t index = 0;                  // place in Impl::bodies
    bool dead = false;

    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    btCollisionShape* shape = nullptr;
    bool hasSolidShape = false;
    bool isPlane = false;
    btVector3 unitInertia{0.1f, 0.1f, 0.1f}; // for a mass of 1
    TargetMotionState motion;
    std::unique_ptr<btRigidBody> body;

    bool inWorld = false;
    int jointUsers = 0; // joints that tie this body to a dynamic one
    int newJointUsers = 0;
    bool countedDynamic = false;             // dynamic when jointUsers were counted
    btDiscreteDynamicsWorld* home = nullptr; // the simulation it is in (the main one or a lane)
    int slot = 0;                            // place in Impl::simulated, for placing islands
    bool addedDynamic = false;
    bool builtSettleDamping = false; // Bullet takes it at construction only
    int group = 0;
    int mask = 0;

    bool shapeDirty = true;
    bool stateDirty = true;
    bool queued = false;
    bool forceQueued = false;

    // The transform's world pose as last written or taken, to tell moves.
    Vec3 syncedPosition{0};
    Quat syncedRotation{1, 0, 0, 0};
    bool synced = false;
    int depth = 0;
};

struct PhysicsJoint {
    ConfigurableJoint* joint = nullptr;
    size_t index = 0;
    bool dead = false;
    PhysicsBody* a = nullptr;
    PhysicsBody* b = nullptr; // null with a constraint: held to the world
    std::unique_ptr<btTypedConstraint> constraint;
    btDiscreteDynamicsWorld* home = nullptr; // the simulation the constraint is in
    bool linkedCollide = false;              // its two bodies may collide with each other
    bool ball = false;
    bool dirty = true;
    bool anchorsDirty = false;
    bool queued = false;
};

} // namespace detail
} // namespace qv
