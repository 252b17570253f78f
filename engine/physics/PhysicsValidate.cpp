// PhysicsWorld::validate(): the walk that checks the records the simulation
// keeps by hand (places, flags, the dirty lists, which Bullet world holds what)
// against the lists they index. It holds between two steps.
#include "engine/physics/PhysicsWorldImpl.h"

#include "engine/physics/ConfigurableJoint.h"

#include <algorithm>
#include <fmt/format.h>
#include <unordered_map>
#include <unordered_set>

namespace qv {

namespace {

// Names a body by index and object name for the messages, and copes with a record that has no
// object.
std::string describe(const PhysicsBody& b) {
    return fmt::format("physics body #{} ('{}')", b.index,
                       b.object ? b.object->name() : std::string("<no object>"));
}

} // namespace

// Appends one message per broken rule and changes nothing in the simulation. It first collects
// what the Bullet worlds and the dirty lists hold, then walks bodies, the simulated list and
// joints against that, and finally recounts the joint users. Rules that a pending change may break
// for a while are skipped as long as the matching dirty flag or queue entry is set.
void PhysicsWorld::validate(std::vector<std::string>& problems) const {
    if constexpr (!World::kValidates) return;
    const Impl& m = *impl_;
    auto fail = [&](std::string what) { problems.push_back(std::move(what)); };

    // The Bullet worlds: the main one and the lanes, and who is in each.
    std::unordered_set<const btDiscreteDynamicsWorld*> worlds{&m.dynamics};
    // Idle lanes are included too, so anything left behind in one shows up in the totals below.
    for (const auto& lane : m.lanes)
        worlds.insert(&lane->dynamics);
    int objectsInWorlds = 0;
    int constraintsInWorlds = 0;
    for (const btDiscreteDynamicsWorld* w : worlds) {
        objectsInWorlds += w->getNumCollisionObjects();
        constraintsInWorlds += w->getNumConstraints();
    }
    // The main world's constraints by address (a lane's few are searched).
    std::unordered_set<const btTypedConstraint*> mainConstraints;
    for (int i = 0; i < m.dynamics.getNumConstraints(); ++i)
        mainConstraints.insert(m.dynamics.getConstraint(i));
    // Dereferences w when it is not the main world, so callers check knownWorld first.
    auto holds = [&](const btDiscreteDynamicsWorld* w, const btTypedConstraint* c) {
        if (w == &m.dynamics) return mainConstraints.count(c) != 0;
        for (int i = 0; i < w->getNumConstraints(); ++i)
            if (w->getConstraint(i) == c) return true;
        return false;
    };
    // The lanes in use are the first ones of the list, since step() runs lanes[0] up to lanesInUse
    // - 1.
    if (m.lanesInUse < 0 || m.lanesInUse > static_cast<int>(m.lanes.size()))
        fail(fmt::format("physics: {} lanes in use of {}", m.lanesInUse, m.lanes.size()));
    auto knownWorld = [&](const btDiscreteDynamicsWorld* w) { return worlds.count(w) != 0; };

    std::unordered_set<const PhysicsBody*> dirty(m.dirtyBodies.begin(), m.dirtyBodies.end());
    std::unordered_set<const PhysicsBody*> forced(m.forceBodies.begin(), m.forceBodies.end());
    // Removed records stay allocated in deadBodies until the end of the next step, so the dirty
    // and force lists may still point at them.
    std::unordered_set<const PhysicsBody*> dead;
    for (const auto& b : m.deadBodies)
        dead.insert(b.get());
    // True when the record sits at its own place in the body list. It reads b->index, so the
    // pointer must lead to a record that still exists.
    auto live = [&](const PhysicsBody* b) {
        return b && b->index < m.bodies.size() && m.bodies[b->index].get() == b;
    };

    int housed = 0;
    int inWorld = 0;
    for (size_t i = 0; i < m.bodies.size(); ++i) {
        const PhysicsBody* b = m.bodies[i].get();
        if (!b) {
            fail(fmt::format("physics: place {} of the body list is empty", i));
            continue;
        }
        auto who = [b] { return describe(*b); };
        if (b->index != i) fail(fmt::format("{} is at place {} of the body list", who(), i));
        if (b->dead) fail(fmt::format("{} is dead but still listed", who()));
        if (!b->object) fail(fmt::format("{} has no object", who()));
        if (b->rb) {
            if (b->rb->body_ != b) fail(fmt::format("{}: its Rigidbody points elsewhere", who()));
            if (b->object && &b->rb->gameObject() != b->object)
                fail(fmt::format("{}: its Rigidbody is on another object", who()));
        } else if (b->colliders.empty()) {
            // reconcile() drops a body without Rigidbody and colliders only when it meets it in
            // the dirty list, so an unqueued one would stay forever.
            if (!b->queued) fail(fmt::format("{} holds nothing and is not queued to go", who()));
        }
        // The link has to hold both ways: the collider's body_ must lead back to this record, and
        // both must belong to the same object.
        for (const Collider* c : b->colliders) {
            if (!c || c->body_ != b)
                fail(fmt::format("{}: a collider points elsewhere", who()));
            else if (b->object && &c->gameObject() != b->object)
                fail(fmt::format("{}: a collider is on another object", who()));
        }
        // Flag and list must agree in both directions. A set flag without an entry reads "says it
        // is queued but is not", an entry without the flag "says it is not queued but is there".
        if (b->queued != (dirty.count(b) != 0))
            fail(fmt::format("{} says it is {}queued but is {}", who(), b->queued ? "" : "not ",
                             b->queued ? "not" : "there"));
        // clearForces() resets this flag and empties the list together, so the two may not drift
        // apart.
        if (b->forceQueued != (forced.count(b) != 0))
            fail(fmt::format("{} says its forces are {}queued but are {}", who(),
                             b->forceQueued ? "" : "not ", b->forceQueued ? "not" : "there"));

        // The shape and the flags it sets.
        bool ownShape = false;
        // For a compound the matching entry is the last one, after its children.
        for (const auto& s : b->shapes)
            ownShape = ownShape || s.get() == b->shape;
        // A body whose shape is marked dirty is let off here and in the next two checks, as
        // rebuildShape() sets all these fields anew.
        if (b->shape != &m.emptyShape && !ownShape && !b->shapeDirty)
            fail(fmt::format("{}: its shape is none of its own", who()));
        if (!b->shapeDirty && b->hasSolidShape != (b->shape != &m.emptyShape))
            fail(fmt::format("{}: solid shape flag and shape disagree", who()));
        // rebuildShape() makes a plane only for a body without a Rigidbody and marks it solid.
        if (b->isPlane && (!b->hasSolidShape || b->rb) && !b->shapeDirty)
            fail(fmt::format("{}: a plane that is not a fixed solid shape", who()));
        if (b->jointUsers < 0) fail(fmt::format("{}: {} joint users", who(), b->jointUsers));

        // Membership of the simulation.
        if (b->inWorld) {
            ++inWorld;
            if (!b->body) fail(fmt::format("{} is in the simulation without a Bullet body", who()));
            // addedDynamic is the kind the body had when it was added. It may differ from the
            // present kind only while the body is queued for reconcile().
            if (b->addedDynamic != Impl::isDynamic(*b) && !b->queued)
                fail(fmt::format("{} was added as {} and is not queued to change", who(),
                                 b->addedDynamic ? "dynamic" : "not dynamic"));
            // Compares pointers: after a rebuild Bullet's body must have been handed the new
            // shape, or it would collide with the old one.
            if (!b->queued && !b->shapeDirty && b->body && b->body->getCollisionShape() != b->shape)
                fail(fmt::format("{}: Bullet's body has another shape", who()));
            // A simulated body may lack a world only until placeIslands() has run, which
            // placementDirty asks for.
            if (!b->home && !m.placementDirty)
                fail(fmt::format("{} is in the simulation but in no world, and no placement is "
                                 "pending",
                                 who()));
        } else if (b->home) {
            fail(fmt::format("{} is out of the simulation but has a world", who()));
        }
        if (b->home) {
            ++housed;
            if (!knownWorld(b->home)) {
                fail(fmt::format("{} has a world that is neither the main one nor a lane", who()));
            } else if (b->body) {
                // Bullet stores each object's index in its world's array, so one lookup replaces a
                // search. The index is -1 outside a world, and an index from another world may be
                // in range here, hence both the bounds and the pointer are compared.
                const int k = b->body->getWorldArrayIndex();
                const auto& objects = b->home->getCollisionObjectArray();
                if (k < 0 || k >= objects.size() || objects[k] != b->body.get())
                    fail(fmt::format("{} is not in the world it says it is in", who()));
            }
        }
        // A listed joint needs a constraint and must have this body at one of its ends; the joint
        // walk below checks the opposite direction.
        for (const PhysicsJoint* j : b->joints)
            if (!j || !j->constraint || (j->a != b && j->b != b))
                fail(fmt::format("{} lists a joint that does not tie it", who()));
    }
    // Catches objects that no record knows about: 12 in the worlds against 11 housed records means
    // one was left behind.
    if (housed != objectsInWorlds)
        fail(fmt::format("physics: the worlds hold {} bodies, the records say {}", objectsInWorlds,
                         housed));
    // A queued record must still be allocated, either in its place or among the dead, because
    // reconcile() dereferences it.
    for (const PhysicsBody* b : m.dirtyBodies)
        if (!b->queued || !(live(b) || dead.count(b)))
            fail("physics: the dirty body list holds a record that is neither queued nor kept");
    for (const PhysicsBody* b : m.forceBodies)
        if (!b->forceQueued || !(live(b) || dead.count(b)))
            fail("physics: the force list holds a record that is neither queued nor kept");
    // writeBack() empties this list at the end of each step, so it has entries only while a step
    // runs.
    if (!m.moveTargets.empty()) fail("physics: move targets left over from the last step");

    // The simulated list, parents first, and the slots islands were placed by.
    if (!m.simulatedDirty) {
        // The list is rebuilt in reconcile(), so its length and order are checked only when no
        // rebuild is pending.
        if (static_cast<int>(m.simulated.size()) != inWorld)
            fail(fmt::format("physics: {} bodies listed as simulated, {} in the simulation",
                             m.simulated.size(), inWorld));
        for (size_t i = 0; i < m.simulated.size(); ++i) {
            const PhysicsBody* b = m.simulated[i];
            if (!live(b) || !b->inWorld)
                fail(fmt::format("physics: simulated place {} holds a body out of the simulation",
                                 i));
            else if (i > 0 && live(m.simulated[i - 1]) && m.simulated[i - 1]->depth > b->depth)
                fail(fmt::format("physics: simulated place {} comes before its parents", i));
        }
        if (!m.placementDirty) {
            // The slots must be a permutation of 0..n-1. With three bodies 2, 0, 1 passes, while
            // 0, 0, 1 fails at the second body because slot 0 is taken.
            std::vector<char> seen(m.simulated.size(), 0);
            for (const PhysicsBody* b : m.simulated) {
                if (!live(b)) continue;
                const auto s = static_cast<size_t>(b->slot);
                if (b->slot < 0 || s >= seen.size() || seen[s])
                    fail(fmt::format("{}: slot {} is not its own place among the simulated",
                                     describe(*b), b->slot));
                else
                    seen[s] = 1;
            }
        }
    }

    // Joints.
    std::unordered_set<const PhysicsJoint*> dirtyJoints(m.dirtyJoints.begin(), m.dirtyJoints.end());
    int constrained = 0;
    int housedConstraints = 0;
    for (size_t i = 0; i < m.joints.size(); ++i) {
        const PhysicsJoint* j = m.joints[i].get();
        if (!j) {
            fail(fmt::format("physics: place {} of the joint list is empty", i));
            continue;
        }
        auto who = [i, j] {
            return fmt::format("physics joint #{} ('{}')", i,
                               j->joint ? j->joint->gameObject().name() : "<none>");
        };
        if (j->index != i) fail(fmt::format("{} says it is at place {}", who(), j->index));
        if (j->dead) fail(fmt::format("{} is dead but still listed", who()));
        if (!j->joint || j->joint->joint_ != j)
            fail(fmt::format("{}: its ConfigurableJoint points elsewhere", who()));
        if (j->queued != (dirtyJoints.count(j) != 0))
            fail(fmt::format("{} says it is {}queued but is {}", who(), j->queued ? "" : "not ",
                             j->queued ? "not" : "there"));
        // Without a constraint both ends and the world must be null, and the remaining checks do
        // not apply.
        if (!j->constraint) {
            if (j->a || j->b || j->home)
                fail(fmt::format("{} has no constraint but still ties bodies", who()));
            continue;
        }
        ++constrained;
        // End a is required. The rest is skipped without it, since the checks below read
        // j->a->home.
        if (!live(j->a) || !j->a->inWorld) {
            fail(fmt::format("{} ties a body out of the simulation", who()));
            continue;
        }
        // A null b is accepted: the joint then has only one body record.
        if (j->b && (!live(j->b) || !j->b->inWorld))
            fail(fmt::format("{} ties a connected body out of the simulation", who()));
        // Together with the check in the body walk, this makes the bodies' joint lists and the
        // joints' ends match exactly.
        for (const PhysicsBody* b : {j->a, j->b})
            if (b && std::find(b->joints.begin(), b->joints.end(), j) == b->joints.end())
                fail(fmt::format("{} is not among the joints of {}", who(), describe(*b)));
        // knownWorld comes first, so holds() never searches a world that is not in the set.
        if (j->home && (!knownWorld(j->home) || !holds(j->home, j->constraint.get())))
            fail(fmt::format("{} is not in the world it says it is in", who()));
        if (j->home) {
            ++housedConstraints;
            // A constraint has to be stepped together with its body a, so both must be in the same
            // Bullet world.
            if (j->home != j->a->home)
                fail(fmt::format("{} is in another world than its body", who()));
        } else if (!m.placementDirty) {
            fail(fmt::format("{} is in no world, and no placement is pending", who()));
        }
    }
    if (constrained != m.simulatedJoints)
        fail(fmt::format("physics: {} joints have constraints, the count says {}", constrained,
                         m.simulatedJoints));
    // As with the bodies, differing totals reveal a constraint that a world still holds without a
    // record, or the reverse.
    if (housedConstraints != constraintsInWorlds)
        fail(fmt::format("physics: the worlds hold {} constraints, the records say {}",
                         constraintsInWorlds, housedConstraints));
    std::unordered_set<const PhysicsJoint*> deadJoints;
    for (const auto& j : m.deadJoints)
        deadJoints.insert(j.get());
    for (const PhysicsJoint* j : m.dirtyJoints) {
        // A dead joint is looked up by address first; one that is still listed must sit at its own
        // index.
        bool kept =
            deadJoints.count(j) || (j->index < m.joints.size() && m.joints[j->index].get() == j);
        if (!j->queued || !kept)
            fail("physics: the dirty joint list holds a record that is neither queued nor kept");
    }

    // Joint users, as last counted (with the kinds the bodies had then).
    if (!m.jointUsersDirty) {
        // Recounts from scratch how many joints tie each body to something that moves. If own is
        // dynamic and other is not, other gets one user and own gets none; if both are dynamic,
        // each gets one.
        std::unordered_map<const PhysicsBody*, int> users;
        for (const auto& j : m.joints) {
            if (j->dead || !j->joint) continue;
            // countedDynamic is used rather than the present kind, because a body may have changed
            // since the count; reconcile() notices that when it takes the body from the queue and
            // asks for a new count.
            const PhysicsBody* own = m.ownBodyOf(*j->joint);
            const Rigidbody* connected = j->joint->connectedBody();
            const PhysicsBody* other = connected ? connected->body_ : nullptr;
            bool ownMoves = own && own->countedDynamic;
            // With no body record at the other end, that end counts as moving unless connectedSet_
            // is set.
            bool otherMoves = other ? other->countedDynamic : !j->joint->connectedSet_;
            if (own && otherMoves) ++users[own];
            if (other && ownMoves) ++users[other];
        }
        for (const auto& b : m.bodies) {
            auto u = users.find(b.get());
            // A body that no joint tied to something moving has no entry, which stands for 0.
            int n = u == users.end() ? 0 : u->second;
            if (n != b->jointUsers)
                fail(fmt::format("{}: {} joint users counted, {} kept", describe(*b), n,
                                 b->jointUsers));
        }
    }
}

} // namespace qv
