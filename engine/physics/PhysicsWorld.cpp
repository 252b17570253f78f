#include "engine/physics/PhysicsWorld.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/physics/BallJointConstraint.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/CapsuleCollider.h"
#include "engine/physics/ChainSolver.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/LaneDynamicsWorld.h"
#include "engine/physics/NoPairsBroadphase.h"
#include "engine/physics/PhysicsWorkers.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

#include <BulletDynamics/ConstraintSolver/btGeneric6DofSpring2Constraint.h>
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <numeric>
#include <typeinfo>
#include <vector>

namespace qv {

namespace {

btVector3 toBt(Vec3 v) {
    return btVector3(v.x, v.y, v.z);
}
Vec3 fromBt(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
btQuaternion toBt(Quat q) {
    return btQuaternion(q.x, q.y, q.z, q.w);
}
Quat fromBt(const btQuaternion& q) {
    return Quat(q.w(), q.x(), q.y(), q.z());
}

// Holds the pose a kinematic body is to take; Bullet reads it every step.
class TargetMotionState : public btMotionState {
public:
    void getWorldTransform(btTransform& t) const override { t = pose; }
    void setWorldTransform(const btTransform&) override {} // dynamic poses are read directly
    btTransform pose = btTransform::getIdentity();
};

} // namespace

namespace detail {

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

using detail::LaneCollision;
using detail::PhysicsBody;
using detail::PhysicsJoint;
using detail::PhysicsLane;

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

    // ------------------------------------------------------------ helpers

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

    // The record of an object's body or fixed colliders, through the
    // component that holds it (its Rigidbody or one of its colliders).
    static PhysicsBody* recordOf(const GameObject& g) {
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

    PhysicsBody& makeBody(GameObject& object) {
        auto rec = std::make_unique<PhysicsBody>();
        rec->object = &object;
        rec->index = bodies.size();
        PhysicsBody& ref = *rec;
        bodies.push_back(std::move(rec));
        queue(ref);
        return ref;
    }

    void dropConstraint(PhysicsJoint& j) {
        if (!j.constraint) return;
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

    void leaveWorld(PhysicsBody& b) {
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

    void killBody(PhysicsBody& b) {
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

    // ------------------------------------------------------------ shapes

    void rebuildShape(PhysicsBody& b) {
        b.shapeDirty = false;
        b.shapes.clear();
        b.shape = &emptyShape;
        b.hasSolidShape = false;
        b.isPlane = false;
        b.unitInertia = btVector3(0.1f, 0.1f, 0.1f);
        Vec3 scale = b.object->transform().lossyScale();
        Vec3 absScale = glm::abs(scale);

        std::vector<std::pair<std::unique_ptr<btCollisionShape>, btTransform>> parts;
        for (Collider* c : b.colliders) {
            if (c->isTrigger()) continue; // triggers take no part in contacts
            btTransform local(btQuaternion::getIdentity(), toBt(c->center() * scale));
            std::unique_ptr<btCollisionShape> s;
            if (dynamic_cast<PlaneCollider*>(c)) {
                if (b.rb) continue; // only fixed planes
                b.isPlane = true;
                s = std::make_unique<btStaticPlaneShape>(btVector3(0, 1, 0), 0.0f);
                b.shapes.clear();
                b.shapes.push_back(std::move(s));
                b.shape = b.shapes.back().get();
                b.hasSolidShape = true;
                return;
            } else if (auto* box = dynamic_cast<BoxCollider*>(c)) {
                Vec3 half = glm::abs(box->size()) * absScale * 0.5f;
                half = glm::max(half, Vec3(1e-4f));
                auto bs = std::make_unique<btBoxShape>(toBt(half));
                float m = std::min({half.x, half.y, half.z});
                bs->setMargin(std::min(0.04f, m * 0.5f));
                s = std::move(bs);
            } else if (auto* sph = dynamic_cast<SphereCollider*>(c)) {
                float r = std::max(std::fabs(sph->radius()) *
                                       std::max({absScale.x, absScale.y, absScale.z}),
                                   1e-4f);
                s = std::make_unique<btSphereShape>(r);
            } else if (auto* cap = dynamic_cast<CapsuleCollider*>(c)) {
                int axis = cap->direction() < 0 || cap->direction() > 2 ? 1 : cap->direction();
                float along = absScale[axis];
                float across = std::max(absScale[(axis + 1) % 3], absScale[(axis + 2) % 3]);
                float r = std::max(std::fabs(cap->radius()) * across, 1e-4f);
                float h = std::max(std::fabs(cap->height()) * along - 2.0f * r, 0.0f);
                if (axis == 0)
                    s = std::make_unique<btCapsuleShapeX>(r, h);
                else if (axis == 2)
                    s = std::make_unique<btCapsuleShapeZ>(r, h);
                else
                    s = std::make_unique<btCapsuleShape>(r, h);
            }
            if (s) parts.emplace_back(std::move(s), local);
        }
        if (parts.empty()) return;
        b.hasSolidShape = true;
        // One shape at the body's origin: use it as it is (exact inertia).
        if (parts.size() == 1 && parts[0].second.getOrigin().isZero()) {
            b.shapes.push_back(std::move(parts[0].first));
            b.shape = b.shapes.back().get();
            b.shape->calculateLocalInertia(1.0f, b.unitInertia);
            return;
        }
        auto compound = std::make_unique<btCompoundShape>(false, static_cast<int>(parts.size()));
        for (auto& p : parts) {
            compound->addChildShape(p.second, p.first.get());
            b.shapes.push_back(std::move(p.first));
        }
        compound->calculateLocalInertia(1.0f, b.unitInertia);
        b.shape = compound.get();
        b.shapes.push_back(std::move(compound));
    }

    // ------------------------------------------------------------ bodies

    static btVector3 linearFactor(RigidbodyConstraints c) {
        return btVector3(hasAll(c, RigidbodyConstraints::FreezePositionX) ? 0.0f : 1.0f,
                         hasAll(c, RigidbodyConstraints::FreezePositionY) ? 0.0f : 1.0f,
                         hasAll(c, RigidbodyConstraints::FreezePositionZ) ? 0.0f : 1.0f);
    }
    static btVector3 angularFactor(RigidbodyConstraints c) {
        return btVector3(hasAll(c, RigidbodyConstraints::FreezeRotationX) ? 0.0f : 1.0f,
                         hasAll(c, RigidbodyConstraints::FreezeRotationY) ? 0.0f : 1.0f,
                         hasAll(c, RigidbodyConstraints::FreezeRotationZ) ? 0.0f : 1.0f);
    }

    bool wantsWorld(const PhysicsBody& b) const {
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
    void countJointUsers() {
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
    void applyDynamics(PhysicsBody& b) {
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

    void reconcileBody(PhysicsBody& b) {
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

    // ------------------------------------------------------------ joints

    PhysicsBody* ownBodyOf(const ConfigurableJoint& j) const {
        Rigidbody* rb = j.gameObject().getComponent<Rigidbody>();
        return rb ? rb->body_ : nullptr;
    }

    void reconcileJoint(PhysicsJoint& j) {
        ConfigurableJoint& cj = *j.joint;
        PhysicsBody* a = ownBodyOf(cj);
        Rigidbody* connected = cj.connectedBody();
        PhysicsBody* b = connected ? connected->body_ : nullptr;
        if (!connected && cj.connectedSet_) a = nullptr; // its connected body is gone
        bool want = a && a->inWorld && (!connected || (b && b->inWorld)) &&
                    (isDynamic(*a) || (b && isDynamic(*b)));
        bool ball =
            cj.motion().x == JointMotion::Locked && cj.motion().y == JointMotion::Locked &&
            cj.motion().z == JointMotion::Locked && cj.motion().angularX == JointMotion::Free &&
            cj.motion().angularY == JointMotion::Free && cj.motion().angularZ == JointMotion::Free;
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

        btVector3 pivotA = toBt(cj.anchor() * a->object->transform().lossyScale());
        btVector3 pivotB = toBt(b ? cj.connectedAnchor() * b->object->transform().lossyScale()
                                  : cj.connectedAnchor());
        btRigidBody& bodyB = b ? *b->body : btTypedConstraint::getFixedBody();
        if (ball) {
            j.constraint = std::make_unique<BallJointConstraint>(*a->body, bodyB, pivotA, pivotB);
        } else {
            Quat qa = fromBt(a->body->getWorldTransform().getRotation());
            Quat qb = b ? fromBt(b->body->getWorldTransform().getRotation()) : math::identity();
            if (!cj.hasRestRotation_) {
                cj.restRotation_ = glm::normalize(glm::inverse(qb) * qa);
                cj.hasRestRotation_ = true;
            }
            btTransform frameA(btQuaternion::getIdentity(), pivotA);
            btTransform frameB(toBt(cj.restRotation_), pivotB);
            auto six = std::make_unique<btGeneric6DofSpring2Constraint>(*a->body, bodyB, frameA,
                                                                        frameB, RO_XYZ);
            const ConfigurableJoint::Motion& m = cj.motion();
            auto lin = [&](JointMotion mo, float& lo, float& hi) {
                if (mo == JointMotion::Locked)
                    lo = hi = 0.0f;
                else if (mo == JointMotion::Limited)
                    lo = -m.linearLimit, hi = m.linearLimit;
                else
                    lo = 1.0f, hi = -1.0f;
            };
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
        int iters = std::max(a->rb ? a->rb->solverIterations() : 0,
                             b && b->rb ? b->rb->solverIterations() : 0);
        if (iters > 0) j.constraint->setOverrideNumSolverIterations(iters);
        j.linkedCollide = cj.enableCollision();
        // A body waiting for placeIslands takes its joints along there.
        if (a->home) a->home->addConstraint(j.constraint.get(), !j.linkedCollide);
        j.home = a->home;
        placementDirty = true;
        ++simulatedJoints;
        j.a = a;
        j.b = b;
        j.ball = ball;
        a->joints.push_back(&j);
        if (b) b->joints.push_back(&j);
    }

    void setAnchors(PhysicsJoint& j) {
        ConfigurableJoint& cj = *j.joint;
        btVector3 pivotA = toBt(cj.anchor() * j.a->object->transform().lossyScale());
        btVector3 pivotB = toBt(j.b ? cj.connectedAnchor() * j.b->object->transform().lossyScale()
                                    : cj.connectedAnchor());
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

    // ------------------------------------------------------------ the step

    void reconcile() {
        // Bodies first: joints need to know who is in the simulation. A body
        // turning dynamic or kinematic changes which of its partners joints tie.
        for (int round = 0; round < 4; ++round) {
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

    // Finds the islands (bodies linked by joints) and moves each that
    // collides with nothing, holds a dynamic body and is not held to the
    // world itself into its lane; everything else stays in the main simulation.
    void placeIslands() {
        placementDirty = false;
        const size_t n = simulated.size();
        for (size_t i = 0; i < n; ++i)
            simulated[i]->slot = static_cast<int>(i);
        std::vector<int> parent(n);
        std::iota(parent.begin(), parent.end(), 0);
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
            lane.passes = std::max(lane.passes, simulated[i]->rb->lanePasses());
            lane.iterations = std::max(lane.iterations, simulated[i]->rb->laneIterations());
        }
        for (auto& lane : lanes)
            lane->dynamics.getSolverInfo().m_numIterations =
                lane->iterations > 0 ? lane->iterations : iterations;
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
        for (auto& j : joints)
            if (j->constraint && !j->home) {
                j->home = target(*j->a);
                j->home->addConstraint(j->constraint.get(), !j->linkedCollide);
            }
        for (size_t k = 0; k < lanes.size(); ++k) {
            PhysicsLane& lane = *lanes[k];
            if (directChains && static_cast<int>(k) < lanesInUse)
                lane.chain.rebuild(lane.dynamics);
            else
                lane.chain.clear();
        }
    }

    PhysicsWorkers& workerPool() {
        if (!workers) workers = std::make_unique<PhysicsWorkers>(threadsWanted);
        return *workers;
    }

    void takeTransforms() {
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

    void applyImpulses() {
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
    static void capSpin(PhysicsBody& b) {
        btVector3 w = b.body->getAngularVelocity();
        float limit = b.rb->maxAngularVelocity();
        float speed2 = w.length2();
        if (speed2 > limit * limit) b.body->setAngularVelocity(w * (limit / std::sqrt(speed2)));
    }

    // Forces of the bodies in one simulation (they are cleared after each of its passes).
    void applyForces(const btDiscreteDynamicsWorld& world) {
        for (PhysicsBody* b : forceBodies) {
            if (b->dead || !b->rb || !b->inWorld || !b->addedDynamic || b->home != &world) continue;
            if (b->rb->pendingForce_ != Vec3(0))
                b->body->applyCentralForce(toBt(b->rb->pendingForce_));
            if (b->rb->pendingTorque_ != Vec3(0)) b->body->applyTorque(toBt(b->rb->pendingTorque_));
        }
    }

    void clearForces() {
        for (PhysicsBody* b : forceBodies) {
            b->forceQueued = false;
            if (b->dead || !b->rb) continue;
            b->rb->clearPending();
        }
        forceBodies.clear();
    }

    void writeBack() {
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

    void step(float dt) {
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
        writeBack();
        // Records let go of since the last step are no longer in any list.
        deadBodies.clear();
        deadJoints.clear();
        ++steps;
    }
};

// ---------------------------------------------------------------- public

PhysicsWorld::PhysicsWorld(World& world) : impl_(std::make_unique<Impl>(world)) {}
PhysicsWorld::~PhysicsWorld() = default;

Vec3 PhysicsWorld::gravity() const {
    return impl_->gravity;
}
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
void PhysicsWorld::setDirectChainSolve(bool on) {
    if (impl_->directChains == on) return;
    impl_->directChains = on;
    impl_->placementDirty = true;
}

int PhysicsWorld::threadCount() const {
    return impl_->workers ? impl_->workers->threadCount()
                          : PhysicsWorkers::threadsFor(impl_->threadsWanted);
}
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
void PhysicsWorld::setSubsteps(int n) {
    impl_->substeps = std::clamp(n, 1, 64);
}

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
    impl_->step(dt);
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

// ---------------------------------------------------------------- joints

void PhysicsWorld::addJoint(ConfigurableJoint& j) {
    if (j.joint_) return;
    auto rec = std::make_unique<PhysicsJoint>();
    rec->joint = &j;
    rec->index = impl_->joints.size();
    j.joint_ = rec.get();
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
    std::unique_ptr<PhysicsJoint> own = std::move(v[i]);
    if (i + 1 != v.size()) {
        v[i] = std::move(v.back());
        v[i]->index = i;
    }
    v.pop_back();
    impl_->deadJoints.push_back(std::move(own));
}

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

bool PhysicsWorld::jointSimulated(const ConfigurableJoint& j) const {
    return j.joint_ && j.joint_->constraint;
}

} // namespace qv
