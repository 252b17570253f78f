/*
 * Builds a cable as a chain of jointed parts hung between the two anchors in cablePos, and answers
 * questions about a fraction along it. init() creates the parts and links them. The queries turn a
 * fraction from 0 up to, but not including, 1 into a part through partIndex(), then read that
 * part's ends from the current transforms, so answers follow the cable as it swings. partIndex()
 * also leaves the uncut position in __pos, which calcCablePos() reads straight afterwards.
 * cablesFix() switches the whole cable between frozen and simulated.
 */
#include "game/stage/CableCtrl.h"

#include "engine/core/World.h"
#include "engine/math/Functions.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "game/flow/Common.h"
#include "game/stage/CablePartCtrl.h"

#include <cmath>

namespace {

// The parts of one cable.
constexpr int kParts = Common::CABLE_PARTS_NUM;
// One part's share of the cable, as the single-precision constant the fractions are cut with.
constexpr float kSegment = 1.0f / static_cast<float>(kParts);

// 1 itself is outside, and so is NaN, which fails both comparisons.
bool inRange(float percent) {
    return percent >= 0.0f && percent < 1.0f;
}

} // namespace

// Lets the parts be prepared a few at a time: each call adds up to count and returns true while
// some are still lacking. It also returns false once the cable is built or when there is no
// prefab, so a caller repeating it until false will stop.
bool CableCtrl::prepareParts(int count) {
    if (!cableParts.empty() || !cablePartPrefab) return false;
    while (count-- > 0 && static_cast<int>(preparedParts_.size()) < kParts)
        preparedParts_.push_back(world().prepare(cablePartPrefab));
    return static_cast<int>(preparedParts_.size()) < kParts;
}

void CableCtrl::init() {
    cableParts.assign(kParts, nullptr);
    partCtrls_.assign(kParts, nullptr);
    partBodies_.assign(kParts, nullptr);
    std::vector<qv::PreparedTree> prepared = std::move(preparedParts_);
    preparedParts_.clear();
    // Prepared parts are used first and the rest come from the prefab, so init() works with none,
    // some or all of them prepared.
    for (int i = 0; i < kParts; ++i) {
        const auto k = static_cast<size_t>(i);
        qv::GameObject& part =
            k < prepared.size()
                ? world().instantiate(std::move(prepared[k]), qv::Vec3(0, 0, 0),
                                      qv::Quat(1, 0, 0, 0))
                : world().instantiate(cablePartPrefab, qv::Vec3(0, 0, 0), qv::Quat(1, 0, 0, 0));
        cableParts[static_cast<size_t>(i)] = &part;
        part.transform().setParent(&transform(), true);
        partCtrls_[static_cast<size_t>(i)] = part.getComponent<CablePartCtrl>();
        partBodies_[static_cast<size_t>(i)] = part.getComponent<qv::Rigidbody>();
    }
    // Part 0 hangs on the first anchor's body and each later part on the one before it; the second
    // anchor's own joint then closes the chain on the last part. A missing anchor or body connects
    // the joint to null.
    for (int i = 0; i < kParts; ++i) {
        qv::GameObject& part = *cableParts[static_cast<size_t>(i)];
        qv::Rigidbody* before =
            i == 0 ? (cablePos.empty() || !cablePos[0] ? nullptr
                                                       : cablePos[0]->getComponent<qv::Rigidbody>())
                   : body(i - 1);
        if (auto* joint = part.getComponent<qv::ConfigurableJoint>())
            joint->setConnectedBody(before);
    }
    if (cablePos.size() > 1 && cablePos[1])
        if (auto* joint = cablePos[1]->getComponent<qv::ConfigurableJoint>())
            joint->setConnectedBody(body(kParts - 1));
    if (cableParts.size() == static_cast<size_t>(kParts)) setEndLinePoints();
    // Remembered so that simulatedSinceLaid() turns true only once a further physics step has run.
    laidAtStep_ = world().system<qv::PhysicsWorld>().stepCount();
}

bool CableCtrl::simulatedSinceLaid() const {
    if (cableParts.empty()) return true; // nothing hangs, nothing to wait for
    const auto* physics = world().findSystem<qv::PhysicsWorld>();
    return physics && physics->stepCount() > laidAtStep_;
}

// The argument is ignored: the end points depend on cableAdjustS and cableAdjustE alone.
void CableCtrl::setTowerCablePosDistance(float) {
    // The stage may set up before the towers lay their cables; init does the same then.
    if (cableParts.size() != static_cast<size_t>(kParts)) return;
    setEndLinePoints();
}

// Moves only the outer ends of the drawn line, point 0 of the first part and point 1 of the last.
// With both adjustments at 1 they lie at local y -0.75 and 0.75. Needs a non-empty cableParts, as
// front() and back() are taken unchecked.
void CableCtrl::setEndLinePoints() {
    auto line = [](const qv::Ref<qv::GameObject>& part) -> qv::LineRenderer* {
        CablePartCtrl* c = part ? part->getComponent<CablePartCtrl>() : nullptr;
        return c && c->cablePartLine ? c->cablePartLine->getComponent<qv::LineRenderer>() : nullptr;
    };
    if (qv::LineRenderer* first = line(cableParts.front()))
        first->setPosition(0, qv::Vec3(0, cableAdjustS * -0.75f, 0));
    if (qv::LineRenderer* last = line(cableParts.back()))
        last->setPosition(1, qv::Vec3(0, cableAdjustE * 0.75f, 0));
}

qv::Rigidbody* CableCtrl::body(int part) const {
    if (part < 0 || part >= static_cast<int>(partBodies_.size())) return nullptr;
    return partBodies_[static_cast<size_t>(part)].get();
}

qv::Vec3 CableCtrl::anchorPosition(int i) const {
    if (static_cast<int>(cablePos.size()) <= i || !cablePos[static_cast<size_t>(i)])
        return qv::Vec3(0);
    return cablePos[static_cast<size_t>(i)]->transform().position();
}

// The cable must have parts, which the callers check first; with none the result would be -1. If
// there were 20 parts, 0.52 would give a __pos of 10.4 and part 10, and calcCablePos() would go
// 0.4 of the way along it.
int CableCtrl::partIndex(float percent) {
    __pos = percent / kSegment;
    int k = static_cast<int>(__pos);
    // A fraction a hair below 1 still lands on the last part.
    int last = static_cast<int>(cableParts.size()) - 1;
    return k > last ? last : (k < 0 ? 0 : k);
}

// A segment runs from one part's start marker to the next part's, so neighbours share a point and
// the cable has no gaps. The two outer ends use the anchors instead. A missing marker or anchor
// counts as the world origin.
CableCtrl::Segment CableCtrl::segment(int k) const {
    int last = static_cast<int>(cableParts.size()) - 1;
    auto start = [&](int i) {
        CablePartCtrl* c = i <= last ? partCtrls_[static_cast<size_t>(i)].get() : nullptr;
        return c && c->cablePosStart ? c->cablePosStart->transform().position() : qv::Vec3(0);
    };
    Segment s;
    s.a = k < 1 ? anchorPosition(0) : start(k);
    s.b = k + 1 > last ? anchorPosition(1) : start(k + 1);
    return s;
}

float CableCtrl::partsVelocity() {
    if (cableParts.empty()) return 0.0f;
    float sum = 0.0f;
    // Adds up speeds, not velocity vectors, so parts swinging in opposite directions do not cancel
    // out.
    for (auto& rb : partBodies_)
        if (rb) sum += glm::length(rb->velocity());
    return sum;
}

float CableCtrl::calcCableAcceleration(float percent) {
    if (!inRange(percent) || cableParts.empty()) return 0.0f;
    Segment s = segment(partIndex(percent));
    float len = glm::length(s.a - s.b);
    // Two markers in one place have no slope (rather than a NaN).
    if (len <= 0.0f) return 0.0f;
    // The sine of the slope is the height difference over the length, positive when the segment's
    // start is higher: a drop of 3 over a length of 6 gives asin(0.5). Rounding can push the ratio
    // just past 1 or -1, where asin has no value, hence the clamp.
    return qv::math::asin(std::fmax(-1.0f, std::fmin(1.0f, (s.a.y - s.b.y) / len)));
}

qv::Vec3 CableCtrl::calcCableVector(float percent) {
    if (cableParts.empty()) return qv::Vec3(0);
    if (inRange(percent)) {
        Segment s = segment(partIndex(percent));
        return s.b - s.a;
    }
    // For a fraction outside the range, the direction comes from the last part but one, between
    // its own two markers.
    int k = static_cast<int>(cableParts.size()) - 2;
    CablePartCtrl* c = k >= 0 ? partCtrls_[static_cast<size_t>(k)].get() : nullptr;
    if (!c || !c->cablePosStart || !c->cablePosEnd) return qv::Vec3(0);
    return c->cablePosEnd->transform().position() - c->cablePosStart->transform().position();
}

qv::Vec3 CableCtrl::calcCablePos(float percent) {
    if (cableParts.empty()) return qv::Vec3(0, 0, 0);
    if (inRange(percent)) {
        int k = partIndex(percent);
        Segment s = segment(k);
        __start = s.a;
        // How far into the segment the point lies. It relies on __pos from the partIndex() call
        // above, so no other query may come between them.
        float t = __pos - std::floor(__pos);
        return s.a + (s.b - s.a) * t;
    }
    // Any fraction outside the range, negative ones included, gives the last part's position.
    const qv::Ref<qv::GameObject>& last = cableParts.back();
    return last ? last->transform().position() : qv::Vec3(0);
}

qv::GameObject* CableCtrl::getCableParts(float percent) {
    if (!inRange(percent) || cableParts.empty()) return nullptr;
    return cableParts[static_cast<size_t>(partIndex(percent))].get();
}

void CableCtrl::calcCableAddForce(float percent) {
    if (!inRange(percent) || cableParts.empty()) return;
    if (qv::Rigidbody* rb = body(partIndex(percent)))
        rb->addForce(qv::Vec3(0, 2, 0), qv::ForceMode::Impulse);
}

// Puts a load on one part: mass 0.3 for it and 0.1 for its direct neighbours. When the load moves
// to the next part, the one it left becomes a neighbour and drops back to 0.1. A scale of 2 with x
// 0.5 gives a force of (-0.75, -1.5, 0).
void CableCtrl::calcCableWeit(float percent, float scale, float x) {
    if (!inRange(percent) || cableParts.empty()) return;
    int k = partIndex(percent);
    if (qv::Rigidbody* rb = body(k)) {
        rb->setMass(0.3f);
        rb->addForce(qv::Vec3(scale * -0.75f * x, scale * -0.75f, 0), qv::ForceMode::Force);
    }
    if (k >= 1)
        if (qv::Rigidbody* rb = body(k - 1)) rb->setMass(0.1f);
    if (k < static_cast<int>(cableParts.size()) - 1)
        if (qv::Rigidbody* rb = body(k + 1)) rb->setMass(0.1f);
}

void CableCtrl::cablesFix(bool flg) {
    qv::Rigidbody* marker =
        cablePos.empty() || !cablePos[0] ? nullptr : cablePos[0]->getComponent<qv::Rigidbody>();
    // The first anchor's gravity flag stands for the state of the whole cable: gravity off means
    // fixed. Without a body on that anchor nothing is changed at all.
    if (!marker || marker->useGravity() != flg) return; // already as wanted
    const auto locks = flg ? qv::RigidbodyConstraints::FreezeAll : qv::RigidbodyConstraints::None;
    for (auto& anchor : cablePos) {
        qv::Rigidbody* rb = anchor ? anchor->getComponent<qv::Rigidbody>() : nullptr;
        if (!rb) continue;
        rb->setUseGravity(!flg);
        rb->setConstraints(locks);
    }
    for (auto& rbRef : partBodies_) {
        qv::Rigidbody* rb = rbRef.get();
        if (!rb) continue;
        // Parts also become kinematic while fixed; the anchors above only get their gravity and
        // constraints switched.
        rb->setKinematic(flg);
        rb->setUseGravity(!flg);
        rb->setConstraints(locks);
        if (flg) {
            // The cable stops settling for good: the runner's weight and the
            // kicks on a released cable are tuned against the world's pull.
            rb->setGravityScale(1.0f);
            if (partPlayDrag) rb->setDrag(*partPlayDrag);
        } else if (partPlaySettleDamping) {
            // Switched as the cable is released: the change builds the bodies
            // anew, so it is done for one cable at a landing, not for every
            // cable at play start.
            rb->setSettleDamping(*partPlaySettleDamping);
        }
    }
}
