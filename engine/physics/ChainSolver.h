#pragma once
// A direct solver for a lane whose bodies hang in open chains of ball joints
// (a cable: kinematic anchor <- link <- link <- ... <- kinematic anchor).
//
// Bullet's sequential impulses only approach a long chain's joint impulses,
// so the chain stretches unless it runs many passes, and its error reduction
// turns joint errors into speed. A chain's joints couple only with their
// neighbours, so the system J M^-1 J^T is block tridiagonal (3x3 blocks) and
// one sweep down the chain and one back up solve it exactly. Each pass:
//   1. velocities: damping as Bullet applies it (Rigidbody's drag, angular
//      drag and settle damping), gravity, the gathered forces and torques;
//   2. the joints' velocity constraints solved exactly;
//   3. positions and orientations integrated;
//   4. the joints' position errors closed by projection: the same solve on
//      the errors, applied to poses and not to velocities, so that a badly
//      laid chain pulls together without gathering speed. A chain held at
//      both ends and laid with its joints far open is first walked into
//      shape (walkIntoShape), which the linear solve needs dozens of passes
//      for.
// Kinematic and static bodies at the chain's ends follow their own poses.
//
// The state stays in the lane's Bullet bodies, so everything that reads or
// sets a body works as with Bullet's own step. The numbers depend only on the
// lane, so they are the same whichever thread steps it.
#include "engine/math/Math.h"

#include <vector>

class btDiscreteDynamicsWorld;
class btRigidBody;
class btPoint2PointConstraint;

namespace qv {

class ChainSolver {
public:
    // Reads the lane's bodies and joints. True when it can step them: every
    // joint a ball joint, every dynamic body held by at most two, linked into
    // open chains (no rings). Otherwise the lane is left to Bullet.
    bool rebuild(btDiscreteDynamicsWorld& lane);
    bool usable() const { return usable_; }
    void clear();

    // One pass of h seconds with the forces gathered on the bodies, which it
    // then clears. False (nothing done) when a body has axis locks, which
    // this solver does not handle: the caller steps the lane with Bullet.
    bool step(float h);

    // Passes of the position projection at most (it stops once the joints are
    // closed; a freshly laid chain takes a few, a moving one one).
    static constexpr int kProjectionPasses = 8;

private:
    struct Joint {
        btPoint2PointConstraint* constraint = nullptr;
        btRigidBody* a = nullptr;
        btRigidBody* b = nullptr;
        int da = -1; // index in bodies_ when dynamic, else -1
        int db = -1;
    };
    // A chain: joints_[first .. first + count), in order along it.
    struct Chain {
        int first = 0;
        int count = 0;
    };

    void integrateVelocities(float h);
    void solveVelocities();
    void integratePoses(float h);
    // Closes the joints' position errors once; answers the widest error it
    // found. walkLaid: chains laid far open are walked into shape first.
    float projectPoses(bool walkLaid);
    // The chain's joint errors (anchor on b minus anchor on a) into rhs_, at
    // the offsets it works out; answers the widest.
    float gaps(const Chain& c);
    // Moves the links of a chain held at both ends, one joint each, so that
    // its joints close: the joints' points are pulled to the links' lengths
    // from either end in turn, then each link is turned the shortest way onto
    // its two points. Nothing for other chains.
    void walkIntoShape(const Chain& c);
    // The world offsets of the joints' anchor points from their bodies' centres.
    void offsets(const Chain& c);
    // The chain's block tridiagonal system J M^-1 J^T at those offsets.
    void blocks(const Chain& c);
    // Solves it for rhs_ into x_, both indexed like joints_.
    void solveSystem(const Chain& c);
    void readInverseMasses();
    // Adds the joint impulses (or moves) x_ to the bodies: +x on a joint's
    // first body at its anchor, -x on its second.
    void spread(const Chain& c, std::vector<Vec3>& linear, std::vector<Vec3>& angular);

    bool usable_ = false;
    float reach_ = 1.0f;                  // the longest anchor offset
    std::vector<btRigidBody*> bodies_;    // dynamic
    std::vector<btRigidBody*> kinematic_; // kinematic bodies the joints hold on to
    std::vector<Joint> joints_;           // chain by chain, in order along each
    std::vector<Chain> chains_;
    // Per joint, with the next one in its chain: the dynamic body they share
    // and the side (+1 the joint's first body, -1 its second) on each.
    std::vector<int> shared_;
    std::vector<float> signHere_, signNext_;

    // Scratch, sized at rebuild.
    std::vector<Vec3> v_, w_;           // per body: velocity and spin during the pass
    std::vector<Quat> rot_;             // per body: orientation at the start of the pass
    std::vector<Vec3> dx_, dtheta_;     // per body: the projection's move and turn
    std::vector<float> invMass_;        // per body
    std::vector<glm::mat3> invInertia_; // per body, world axes
    std::vector<Vec3> rA_, rB_;         // per joint: world offsets of its anchor points
    std::vector<glm::mat3> diag_, up_;  // per joint: the system's blocks (up_: with the next joint)
    std::vector<glm::mat3> elim_;       // per joint: the forward sweep's factor
    std::vector<Vec3> rhs_, x_;
    std::vector<Vec3> points_; // per joint: where walkIntoShape puts it
};

} // namespace qv
