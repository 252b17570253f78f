#include "engine/physics/ChainSolver.h"

#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// A joint counts as closed below this gap (world units): far below what can
// be seen, and above the rounding of single-precision poses a few hundred
// units from the origin.
constexpr float kClosedGap = 1e-4f;
// The largest turn (radians) one projection pass gives a body.
constexpr float kTrustedTurn = 1.0f;
// The longest move, in joint reaches (the longest anchor offset of the lane).
constexpr float kTrustedMove = 2.0f;
// A joint open wider than this, in joint reaches, was laid so and not opened
// by a step: its chain is walked into shape before the projection.
constexpr float kLaidGap = 0.5f;
// Rounds of the walk at most (each from both ends); a chain a few percent
// longer than the space between its ends closes in under ten.
constexpr int kWalkRounds = 20;

Vec3 toGlm(const btVector3& v) {
    return Vec3(v.x(), v.y(), v.z());
}
btVector3 toBt(const Vec3& v) {
    return btVector3(v.x, v.y, v.z);
}
glm::mat3 toGlm(const btMatrix3x3& m) {
    glm::mat3 g;
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            g[c][r] = m[r][c];
    return g;
}

// Bullet's implicit gyroscopic term (btRigidBody::computeGyroscopicImpulseImplicit_Body):
// one Newton step on the body-frame spin, worked out on the body's basis R
// (the spin to the body's axes and back by R instead of by its quaternion),
// the diagonal inertia and the skew products written out.
btVector3 gyroscopicImpulse(const btRigidBody& rb, float step) {
    const btMatrix3x3& rot = rb.getWorldTransform().getBasis();
    const btVector3 idl = rb.getLocalInertia();
    const btVector3 omega1 = rb.getAngularVelocity();
    const btVector3 wb = omega1 * rot; // R^T w
    const btVector3 iw = idl * wb;
    const btVector3 f = step * wb.cross(iw);
    // J = I + step ([wb]x I - [I wb]x).
    const float x = wb.x(), y = wb.y(), z = wb.z();
    const float ix = idl.x(), iy = idl.y(), iz = idl.z();
    const float ax = iw.x(), ay = iw.y(), az = iw.z();
    btMatrix3x3 jacobian(ix, step * (-z * iy + az), step * (y * iz - ay), //
                         step * (z * ix - az), iy, step * (-x * iz + ax), //
                         step * (-y * ix + ay), step * (x * iy - ax), iz);
    return rot * (wb - jacobian.solve33(f)) - omega1;
}

// btTransformUtil::integrateTransform, step for step, with the current
// orientation given (read once from the basis for the whole pass).
void integrateTransform(const btTransform& cur, const btQuaternion& orn0, const btVector3& linvel,
                        const btVector3& angvel, float timeStep, btTransform& predicted) {
    predicted.setOrigin(cur.getOrigin() + linvel * timeStep);
    btScalar angle2 = angvel.length2();
    btScalar angle = 0;
    if (angle2 > SIMD_EPSILON) angle = btSqrt(angle2);
    // Limit the angular motion.
    if (angle * timeStep > ANGULAR_MOTION_THRESHOLD) angle = ANGULAR_MOTION_THRESHOLD / timeStep;
    btVector3 axis;
    if (angle < btScalar(0.001)) {
        // Taylor's expansion of sin(a h / 2) / a.
        axis = angvel * (btScalar(0.5) * timeStep - (timeStep * timeStep * timeStep) *
                                                        (btScalar(0.020833333333)) * angle * angle);
    } else {
        axis = angvel * (btSin(btScalar(0.5) * angle * timeStep) / angle);
    }
    btQuaternion dorn(axis.x(), axis.y(), axis.z(), btCos(angle * timeStep * btScalar(0.5)));
    btQuaternion predictedOrn = dorn * orn0;
    predictedOrn.safeNormalize();
    if (predictedOrn.length2() > SIMD_EPSILON)
        predicted.setRotation(predictedOrn);
    else
        predicted.setBasis(cur.getBasis());
}

bool unitFactors(const btRigidBody& rb) {
    return rb.getLinearFactor() == btVector3(1, 1, 1) &&
           rb.getAngularFactor() == btVector3(1, 1, 1);
}

} // namespace

void ChainSolver::clear() {
    usable_ = false;
    bodies_.clear();
    kinematic_.clear();
    joints_.clear();
    chains_.clear();
    shared_.clear();
    signHere_.clear();
    signNext_.clear();
}

bool ChainSolver::rebuild(btDiscreteDynamicsWorld& lane) {
    clear();
    // The dynamic bodies by address, for looking up the joints' bodies.
    std::vector<std::pair<const btRigidBody*, int>> index;
    const btCollisionObjectArray& objects = lane.getCollisionObjectArray();
    bodies_.reserve(static_cast<size_t>(objects.size()));
    index.reserve(static_cast<size_t>(objects.size()));
    for (int i = 0; i < objects.size(); ++i) {
        btRigidBody* rb = btRigidBody::upcast(objects[i]);
        if (!rb) return false;
        if (!rb->isStaticOrKinematicObject()) {
            index.emplace_back(rb, static_cast<int>(bodies_.size()));
            bodies_.push_back(rb);
        } else if (rb->isKinematicObject()) {
            kinematic_.push_back(rb);
        }
    }
    std::sort(index.begin(), index.end());
    auto dynamicIndex = [&](const btRigidBody* rb) {
        auto it = std::lower_bound(index.begin(), index.end(), std::make_pair(rb, -1));
        return it != index.end() && it->first == rb ? it->second : -1;
    };
    // Every dynamic body's joints, at most two.
    std::vector<Joint> all;
    all.reserve(static_cast<size_t>(lane.getNumConstraints()));
    joints_.reserve(static_cast<size_t>(lane.getNumConstraints()));
    std::vector<int> held(bodies_.size() * 2, -1);
    std::vector<int> heldCount(bodies_.size(), 0);
    for (int c = 0; c < lane.getNumConstraints(); ++c) {
        btTypedConstraint* t = lane.getConstraint(c);
        if (t->getConstraintType() != POINT2POINT_CONSTRAINT_TYPE || !t->isEnabled()) {
            clear();
            return false;
        }
        Joint j;
        j.constraint = static_cast<btPoint2PointConstraint*>(t);
        j.a = &t->getRigidBodyA();
        j.b = &t->getRigidBodyB();
        j.da = dynamicIndex(j.a);
        j.db = dynamicIndex(j.b);
        if (j.da < 0 && j.db < 0) continue; // holds nothing that moves
        if (j.da == j.db) {
            clear();
            return false;
        }
        int id = static_cast<int>(all.size());
        for (int d : {j.da, j.db}) {
            if (d < 0) continue;
            auto k = static_cast<size_t>(d);
            if (heldCount[k] == 2) {
                clear();
                return false;
            }
            held[2 * k + static_cast<size_t>(heldCount[k]++)] = id;
        }
        all.push_back(j);
    }
    auto other = [&](int joint, int body) {
        const Joint& j = all[static_cast<size_t>(joint)];
        return j.da == body ? j.db : j.da;
    };
    auto neighbours = [&](int body) {
        int n = 0;
        for (int s = 0; s < heldCount[static_cast<size_t>(body)]; ++s)
            if (other(held[2 * static_cast<size_t>(body) + static_cast<size_t>(s)], body) >= 0) ++n;
        return n;
    };
    // Walk each chain from an end: the joints to fixed bodies at that end,
    // the links in order, then the joints to fixed bodies at the far end.
    std::vector<char> visited(bodies_.size(), 0), used(all.size(), 0);
    auto take = [&](int joint) {
        used[static_cast<size_t>(joint)] = 1;
        joints_.push_back(all[static_cast<size_t>(joint)]);
    };
    auto takeFixed = [&](int body) {
        for (int s = 0; s < heldCount[static_cast<size_t>(body)]; ++s) {
            int jt = held[2 * static_cast<size_t>(body) + static_cast<size_t>(s)];
            if (!used[static_cast<size_t>(jt)] && other(jt, body) < 0) take(jt);
        }
    };
    for (int start = 0; start < static_cast<int>(bodies_.size()); ++start) {
        if (visited[static_cast<size_t>(start)] || neighbours(start) > 1) continue;
        Chain chain;
        chain.first = static_cast<int>(joints_.size());
        int at = start;
        visited[static_cast<size_t>(at)] = 1;
        takeFixed(at);
        for (;;) {
            int next = -1;
            for (int s = 0; s < heldCount[static_cast<size_t>(at)] && next < 0; ++s) {
                int jt = held[2 * static_cast<size_t>(at) + static_cast<size_t>(s)];
                if (used[static_cast<size_t>(jt)] || other(jt, at) < 0) continue;
                take(jt);
                next = other(jt, at);
            }
            if (next < 0) break;
            at = next;
            visited[static_cast<size_t>(at)] = 1;
        }
        takeFixed(at);
        chain.count = static_cast<int>(joints_.size()) - chain.first;
        chains_.push_back(chain);
    }
    if (std::find(visited.begin(), visited.end(), 0) != visited.end()) {
        clear(); // a ring of links
        return false;
    }
    const size_t nj = joints_.size(), nb = bodies_.size();
    shared_.assign(nj, -1);
    signHere_.assign(nj, 0.0f);
    signNext_.assign(nj, 0.0f);
    for (const Chain& c : chains_)
        for (int k = c.first; k + 1 < c.first + c.count; ++k) {
            const Joint& j = joints_[static_cast<size_t>(k)];
            const Joint& n = joints_[static_cast<size_t>(k + 1)];
            int p = (j.da >= 0 && (j.da == n.da || j.da == n.db)) ? j.da : j.db;
            shared_[static_cast<size_t>(k)] = p;
            signHere_[static_cast<size_t>(k)] = j.da == p ? 1.0f : -1.0f;
            signNext_[static_cast<size_t>(k)] = n.da == p ? 1.0f : -1.0f;
        }
    v_.assign(nb, Vec3(0));
    w_.assign(nb, Vec3(0));
    rot_.assign(nb, Quat(1, 0, 0, 0));
    dx_.assign(nb, Vec3(0));
    dtheta_.assign(nb, Vec3(0));
    invMass_.assign(nb, 0.0f);
    invInertia_.assign(nb, glm::mat3(0.0f));
    rA_.assign(nj, Vec3(0));
    rB_.assign(nj, Vec3(0));
    diag_.assign(nj, glm::mat3(0.0f));
    up_.assign(nj, glm::mat3(0.0f));
    elim_.assign(nj, glm::mat3(0.0f));
    rhs_.assign(nj, Vec3(0));
    x_.assign(nj, Vec3(0));
    points_.assign(nj, Vec3(0));
    reach_ = 0.0f;
    for (const Joint& j : joints_)
        reach_ = std::max(
            {reach_, j.constraint->getPivotInA().length(), j.constraint->getPivotInB().length()});
    if (reach_ <= 0.0f) reach_ = 1.0f;
    usable_ = true;
    return true;
}

bool ChainSolver::step(float h) {
    if (!usable_) return false;
    for (const btRigidBody* rb : bodies_)
        if (!unitFactors(*rb)) return false;
    // Kinematic ends take their target poses, with the speed that takes.
    for (btRigidBody* rb : kinematic_)
        rb->saveKinematicState(h);
    integrateVelocities(h);
    solveVelocities();
    integratePoses(h);
    for (int pass = 0; pass < kProjectionPasses; ++pass)
        if (projectPoses(pass == 0) < kClosedGap) break;
    for (btRigidBody* rb : bodies_)
        rb->clearForces();
    return true;
}

void ChainSolver::integrateVelocities(float h) {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        btRigidBody& rb = *bodies_[i];
        // Bullet's own damping, so that drag, angular drag and the settle
        // damping mean what they mean for any other body.
        rb.applyDamping(h);
        btQuaternion q = rb.getWorldTransform().getRotation();
        rot_[i] = Quat(q.w(), q.x(), q.y(), q.z());
        btVector3 gyro(0, 0, 0);
        if (rb.getFlags() & BT_ENABLE_GYROSCOPIC_FORCE_IMPLICIT_BODY)
            gyro = gyroscopicImpulse(rb, h);
        btVector3 v =
            rb.getLinearVelocity() + (rb.getGravity() + rb.getTotalForce() * rb.getInvMass()) * h;
        btVector3 w = rb.getAngularVelocity() +
                      rb.getInvInertiaTensorWorld() * rb.getTotalTorque() * h + gyro;
        v_[i] = toGlm(v);
        w_[i] = toGlm(w);
    }
}

void ChainSolver::readInverseMasses() {
    for (size_t i = 0; i < bodies_.size(); ++i) {
        invMass_[i] = bodies_[i]->getInvMass();
        invInertia_[i] = toGlm(bodies_[i]->getInvInertiaTensorWorld());
    }
}

void ChainSolver::offsets(const Chain& c) {
    for (int k = c.first; k < c.first + c.count; ++k) {
        const Joint& j = joints_[static_cast<size_t>(k)];
        rA_[static_cast<size_t>(k)] =
            toGlm(j.a->getWorldTransform().getBasis() * j.constraint->getPivotInA());
        rB_[static_cast<size_t>(k)] =
            toGlm(j.b->getWorldTransform().getBasis() * j.constraint->getPivotInB());
    }
}

// The velocity of the point at r1 of body p per unit impulse at r2 of p:
// (1/m) I - [r1]x I^-1 [r2]x. Each joint's two sides are worked out once,
// [r]x I^-1 for its own block and again for the block it shares with the
// next joint, and the products leave out the skew matrices' zeros (the same
// sums as the full products, so the same numbers).
void ChainSolver::blocks(const Chain& c) {
    // s = [r]x m.
    auto skewTimes = [](const Vec3& r, const glm::mat3& m, glm::mat3& s) {
        for (int k = 0; k < 3; ++k) {
            const float x = m[k].x, y = m[k].y, z = m[k].z;
            s[k].x = -r.z * y + r.y * z;
            s[k].y = r.z * x + -r.x * z;
            s[k].z = -r.y * x + r.x * y;
        }
    };
    // out = (1/m) I - s [r]x.
    auto response = [](float invMass, const glm::mat3& s, const Vec3& r, glm::mat3& out) {
        const float nx = -r.x, ny = -r.y, nz = -r.z;
        for (int i = 0; i < 3; ++i) {
            const float s0 = s[0][i], s1 = s[1][i], s2 = s[2][i];
            out[0][i] = (i == 0 ? invMass : 0.0f) - (s1 * r.z + s2 * ny);
            out[1][i] = (i == 1 ? invMass : 0.0f) - (s0 * nz + s2 * r.x);
            out[2][i] = (i == 2 ? invMass : 0.0f) - (s0 * r.y + s1 * nx);
        }
    };
    glm::mat3 sa(0.0f), sb(0.0f), t;
    for (int k = c.first; k < c.first + c.count; ++k) {
        auto ks = static_cast<size_t>(k);
        const Joint& j = joints_[ks];
        glm::mat3 d(0.0f);
        if (j.da >= 0) {
            auto a = static_cast<size_t>(j.da);
            skewTimes(rA_[ks], invInertia_[a], sa);
            response(invMass_[a], sa, rA_[ks], t);
            d += t;
        }
        if (j.db >= 0) {
            auto b = static_cast<size_t>(j.db);
            skewTimes(rB_[ks], invInertia_[b], sb);
            response(invMass_[b], sb, rB_[ks], t);
            d += t;
        }
        diag_[ks] = d;
        if (k + 1 < c.first + c.count) {
            int p = shared_[ks];
            const Joint& n = joints_[ks + 1];
            const glm::mat3& here = signHere_[ks] > 0 ? sa : sb;
            const Vec3& next = n.da == p ? rA_[ks + 1] : rB_[ks + 1];
            response(invMass_[static_cast<size_t>(p)], here, next, t);
            up_[ks] = (signHere_[ks] * signNext_[ks]) * t;
        }
    }
}

// Block Thomas sweep: eliminate down the chain, substitute back up.
void ChainSolver::solveSystem(const Chain& c) {
    auto invert = [](glm::mat3 m) {
        float scale = (m[0][0] + m[1][1] + m[2][2]) / 3.0f;
        if (std::fabs(glm::determinant(m)) <= 1e-12f * scale * scale * scale) {
            // Redundant joints (two holding one point): a touch of give.
            m += glm::mat3(1e-6f * scale);
        }
        return glm::inverse(m);
    };
    const int end = c.first + c.count;
    for (int k = c.first; k < end; ++k) {
        auto ks = static_cast<size_t>(k);
        glm::mat3 m = diag_[ks];
        Vec3 r = rhs_[ks];
        if (k > c.first) {
            glm::mat3 lower = glm::transpose(up_[ks - 1]);
            m -= lower * elim_[ks - 1];
            r -= lower * x_[ks - 1];
        }
        glm::mat3 inv = invert(m);
        if (k + 1 < end) elim_[ks] = inv * up_[ks];
        x_[ks] = inv * r;
    }
    for (int k = end - 2; k >= c.first; --k) {
        auto ks = static_cast<size_t>(k);
        x_[ks] -= elim_[ks] * x_[ks + 1];
    }
}

void ChainSolver::spread(const Chain& c, std::vector<Vec3>& linear, std::vector<Vec3>& angular) {
    for (int k = c.first; k < c.first + c.count; ++k) {
        auto ks = static_cast<size_t>(k);
        const Joint& j = joints_[ks];
        const Vec3& l = x_[ks];
        if (j.da >= 0) {
            auto a = static_cast<size_t>(j.da);
            linear[a] += invMass_[a] * l;
            angular[a] += invInertia_[a] * glm::cross(rA_[ks], l);
        }
        if (j.db >= 0) {
            auto b = static_cast<size_t>(j.db);
            linear[b] -= invMass_[b] * l;
            angular[b] -= invInertia_[b] * glm::cross(rB_[ks], l);
        }
    }
}

void ChainSolver::solveVelocities() {
    readInverseMasses();
    auto pointVelocity = [&](const btRigidBody& rb, int d, const Vec3& r) {
        if (d >= 0) return v_[static_cast<size_t>(d)] + glm::cross(w_[static_cast<size_t>(d)], r);
        return toGlm(rb.getLinearVelocity()) + glm::cross(toGlm(rb.getAngularVelocity()), r);
    };
    for (const Chain& c : chains_) {
        if (c.count == 0) continue;
        offsets(c);
        blocks(c);
        for (int k = c.first; k < c.first + c.count; ++k) {
            auto ks = static_cast<size_t>(k);
            const Joint& j = joints_[ks];
            rhs_[ks] = pointVelocity(*j.b, j.db, rB_[ks]) - pointVelocity(*j.a, j.da, rA_[ks]);
        }
        solveSystem(c);
        spread(c, v_, w_);
    }
    for (size_t i = 0; i < bodies_.size(); ++i) {
        bodies_[i]->setLinearVelocity(toBt(v_[i]));
        bodies_[i]->setAngularVelocity(toBt(w_[i]));
    }
}

void ChainSolver::integratePoses(float h) {
    // The poses have not moved since integrateVelocities read their orientations.
    for (size_t i = 0; i < bodies_.size(); ++i) {
        btRigidBody& rb = *bodies_[i];
        btTransform next;
        const Quat& q = rot_[i];
        integrateTransform(rb.getWorldTransform(), btQuaternion(q.x, q.y, q.z, q.w),
                           rb.getLinearVelocity(), rb.getAngularVelocity(), h, next);
        rb.proceedToTransform(next);
    }
}

float ChainSolver::gaps(const Chain& c) {
    offsets(c);
    float widest = 0.0f;
    for (int k = c.first; k < c.first + c.count; ++k) {
        auto ks = static_cast<size_t>(k);
        const Joint& j = joints_[ks];
        Vec3 pa = toGlm(j.a->getWorldTransform().getOrigin()) + rA_[ks];
        Vec3 pb = toGlm(j.b->getWorldTransform().getOrigin()) + rB_[ks];
        rhs_[ks] = pb - pa;
        widest = std::max(widest, glm::length(rhs_[ks]));
    }
    return widest;
}

void ChainSolver::walkIntoShape(const Chain& c) {
    const auto first = static_cast<size_t>(c.first);
    const auto last = first + static_cast<size_t>(c.count) - 1;
    auto heldByOneFixed = [](const Joint& j) { return (j.da < 0) != (j.db < 0); };
    if (c.count < 3 || !heldByOneFixed(joints_[first]) || !heldByOneFixed(joints_[last])) return;
    for (size_t k = first + 1; k < last; ++k)
        if (joints_[k].da < 0 || joints_[k].db < 0) return;
    // The link between joints k and k + 1 and its two anchor points.
    auto link = [&](size_t k) -> btRigidBody& { return *bodies_[static_cast<size_t>(shared_[k])]; };
    auto pivotHere = [&](size_t k) {
        const btPoint2PointConstraint& j = *joints_[k].constraint;
        return signHere_[k] > 0 ? j.getPivotInA() : j.getPivotInB();
    };
    auto pivotNext = [&](size_t k) {
        const btPoint2PointConstraint& j = *joints_[k + 1].constraint;
        return signNext_[k] > 0 ? j.getPivotInA() : j.getPivotInB();
    };
    auto length = [&](size_t k) { return (pivotNext(k) - pivotHere(k)).length(); };
    // Start from the middle of each joint's gap; the ends stay on their fixed bodies.
    gaps(c);
    for (size_t k = first; k <= last; ++k) {
        const Joint& j = joints_[k];
        Vec3 pa = toGlm(j.a->getWorldTransform().getOrigin()) + rA_[k];
        points_[k] = j.da < 0 ? pa : j.db < 0 ? pa + rhs_[k] : pa + 0.5f * rhs_[k];
    }
    // The links' lengths once, then the rounds on n links between points
    // p[0] and p[n]: each point in turn goes to its link's length from the
    // one just placed, on the line between them.
    const size_t n = last - first;
    std::vector<float> len(n);
    for (size_t k = 0; k < n; ++k)
        len[k] = length(first + k);
    Vec3* p = points_.data() + first;
    const Vec3 start = p[0], end = p[n];
    for (int round = 0; round < kWalkRounds; ++round) {
        p[n] = end;
        for (size_t k = n; k-- > 0;) {
            const Vec3 d = p[k] - p[k + 1];
            const float m = glm::length(d);
            if (m > 0.0f) p[k] = p[k + 1] + d * (len[k] / m);
        }
        p[0] = start;
        for (size_t k = 1; k <= n; ++k) {
            const Vec3 d = p[k] - p[k - 1];
            const float m = glm::length(d);
            if (m > 0.0f) p[k] = p[k - 1] + d * (len[k - 1] / m);
        }
        if (glm::length(p[n] - end) < 0.25f * kClosedGap) break;
    }
    points_[last] = end;
    for (size_t k = first; k < last; ++k) {
        btRigidBody& rb = link(k);
        btTransform t = rb.getWorldTransform();
        btVector3 along = t.getBasis() * (pivotNext(k) - pivotHere(k));
        btVector3 onto = toBt(points_[k + 1] - points_[k]);
        if (along.length2() <= 0.0f || onto.length2() <= 0.0f) continue;
        btQuaternion turn = shortestArcQuat(along.normalized(), onto.normalized());
        t.setRotation((turn * t.getRotation()).normalized());
        t.setOrigin(toBt(points_[k]) - t.getBasis() * pivotHere(k));
        rb.proceedToTransform(t);
    }
}

float ChainSolver::projectPoses(bool walkLaid) {
    float widest = 0.0f;
    bool any = false;
    std::fill(dx_.begin(), dx_.end(), Vec3(0));
    std::fill(dtheta_.begin(), dtheta_.end(), Vec3(0));
    for (const Chain& c : chains_) {
        if (c.count == 0) continue;
        float chainWidest = gaps(c);
        if (walkLaid && chainWidest > kLaidGap * reach_) {
            walkIntoShape(c);
            chainWidest = gaps(c);
        }
        widest = std::max(widest, chainWidest);
        if (chainWidest < kClosedGap) continue;
        // Most passes find every joint closed and need no masses.
        if (!any) readInverseMasses();
        any = true;
        blocks(c);
        solveSystem(c);
        spread(c, dx_, dtheta_);
    }
    if (!any) return widest;
    // The solve is linear in the turns: far from closed (a freshly laid
    // chain) a full step overshoots, so it is cut to a step it can trust.
    float widestTurn = 0.0f, widestMove = 0.0f;
    for (size_t i = 0; i < bodies_.size(); ++i) {
        widestTurn = std::max(widestTurn, glm::length(dtheta_[i]));
        widestMove = std::max(widestMove, glm::length(dx_[i]));
    }
    float cut = std::min(1.0f, std::min(kTrustedTurn / std::max(widestTurn, 1e-20f),
                                        kTrustedMove * reach_ / std::max(widestMove, 1e-20f)));
    if (cut < 1.0f)
        for (size_t i = 0; i < bodies_.size(); ++i) {
            dx_[i] *= cut;
            dtheta_[i] *= cut;
        }
    for (size_t i = 0; i < bodies_.size(); ++i) {
        btRigidBody& rb = *bodies_[i];
        btTransform t = rb.getWorldTransform();
        t.setOrigin(t.getOrigin() + toBt(dx_[i]));
        float angle = glm::length(dtheta_[i]);
        if (angle > 0.0f) {
            btQuaternion turn(toBt(dtheta_[i] / angle), angle);
            t.setRotation((turn * t.getRotation()).normalized());
        }
        rb.proceedToTransform(t);
    }
    return widest;
}

} // namespace qv
