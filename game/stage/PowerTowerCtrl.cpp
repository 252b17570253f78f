/*
 * Turns a tower along its row and lays its cables toward the next tower. Parts may be built ahead
 * over several frames; cablesCals then has each cable take them in, places anchors and parts in a
 * straight line, sizes them, and starts a routine that refits the end lines one frame later. The
 * neighbour links steer all of this: an empty nextPowerTower marks the last tower, whose cables
 * are switched off instead of laid. Freezing and showing the cables act on parts that exist only
 * after laying.
 */
#include "game/stage/PowerTowerCtrl.h"

#include "engine/core/World.h"
#include "engine/math/Functions.h"
#include "engine/math/Math.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/render/LineRenderer.h"
#include "game/stage/CableCtrl.h"
#include "game/stage/CablePartCtrl.h"

#include <cmath>
#include <utility>

namespace {

CableCtrl* cableOf(const qv::Ref<qv::GameObject>& cable) {
    return cable ? cable->getComponent<CableCtrl>() : nullptr;
}

// An empty reference reads as the world origin.
qv::Vec3 positionOf(const qv::Ref<qv::GameObject>& g) {
    return g ? g->transform().position() : qv::Vec3(0);
}

} // namespace

// An end tower faces along its single span; a tower in between faces along the line from its
// previous to its next neighbour, which evens out the bend at its own place.
float PowerTowerCtrl::facingYaw(const qv::Vec3* prev, qv::Vec3 self, const qv::Vec3* next) {
    float dx = 0.0f, dz = 0.0f;
    if (next && !prev) {
        dx = next->x - self.x;
        dz = next->z - self.z;
    } else if (prev && !next) {
        dx = self.x - prev->x;
        dz = self.z - prev->z;
    } else if (prev && next) {
        dx = next->x - prev->x;
        dz = next->z - prev->z;
    }
    // The yaw is measured from +z toward +x. Adding 720 keeps the remainder from going negative:
    // dx = -10, dz = 0 gives -90, then 630, then 270.
    return qv::math::fmod(720.0f + qv::math::atan2(dx, dz) * qv::kRad2Deg, 360.0f);
}

void PowerTowerCtrl::start() {
    // Facing along the row, from the local (x, z) of this tower and its neighbours.
    qv::Vec3 self = transform().localPosition();
    qv::Vec3 prev, next;
    // The links have to be set before this runs, since they alone decide whether and where the
    // tower turns.
    bool hasPrev = static_cast<bool>(prevPowerTower), hasNext = static_cast<bool>(nextPowerTower);
    if (hasPrev) prev = prevPowerTower->transform().localPosition();
    if (hasNext) next = nextPowerTower->transform().localPosition();
    // A tower alone in its row has no direction to face: it stays as built.
    if (!hasPrev && !hasNext) return;
    float yaw = facingYaw(hasPrev ? &prev : nullptr, self, hasNext ? &next : nullptr);
    transform().setLocalEulerAngles(qv::Vec3(0, yaw, 0));
}

void PowerTowerCtrl::prepareCables() {
    // The last tower's cables are never laid: nothing to build for them.
    if (nextPowerTower) startRoutine(preparing());
}

qv::Routine PowerTowerCtrl::preparing() {
    co_await qv::NextFrame{};
    co_await qv::NextFrame{};
    for (;;) {
        bool more = false;
        // The call stands left of the || so that every cable builds its share; the other way
        // round, the first cable with work left would keep the later ones from being called.
        for (auto& cable : cables)
            if (CableCtrl* c = cableOf(cable))
                more = c->prepareParts(kPartsPreparedPerFrame) || more;
        // A cable laid in the meantime reports false as well, so the routine ends by itself once
        // no cable has parts to come.
        if (!more) co_return;
        co_await qv::NextFrame{};
    }
}

void PowerTowerCtrl::cablesCals() {
    if (!nextPowerTower) {
        for (auto& cable : cables)
            if (cable) cable->setActive(false);
        return;
    }
    // Parts must exist before the loop below can place them; init also fills the partCtrls list
    // that is read there.
    for (auto& cable : cables)
        if (CableCtrl* c = cableOf(cable)) c->init();

    PowerTowerCtrl* next = nextPowerTower->getComponent<PowerTowerCtrl>();
    qv::Random& random = world().random();
    for (int cnt = 0; cnt < static_cast<int>(cables.size()); ++cnt) {
        CableCtrl* cable = cableOf(cables[static_cast<size_t>(cnt)]);
        if (!cable || !next || cnt >= static_cast<int>(cablePos.size()) ||
            cnt >= static_cast<int>(next->cablePos.size()) || cable->cablePos.size() < 2)
            continue;
        qv::Vec3 here = positionOf(cablePos[static_cast<size_t>(cnt)]);
        qv::Vec3 there = positionOf(next->cablePos[static_cast<size_t>(cnt)]);
        qv::Vec3 v = there - here;
        // The turn comes before the world placement: the parts hang under the cable, so turning it
        // afterwards would swing them off the line.
        cable->transform().setLocalEulerAngles(
            qv::Vec3(0, qv::math::atan2(v.x, v.z) * qv::kRad2Deg, 0));
        cable->cablePos[0]->transform().setPosition(here);
        cable->cablePos[1]->transform().setPosition(there);

        const int parts = static_cast<int>(cable->cableParts.size());
        qv::Vec3 s = cable->cablePos[0]->transform().position();
        qv::Vec3 e = cable->cablePos[1]->transform().position();
        float magnitude = glm::length(v);
        // Built from x and y alone: a level span along +x gives 90 - 90 = 0.
        float roll = qv::math::atan2(v.x, v.y) * qv::kRad2Deg - 90.0f;
        // Indexed in step with cableParts and without a size check, so both lists must have the
        // same length and order.
        const auto& ctrls = cable->partCtrls(); // init found them just now
        for (int i = 0; i < parts; ++i) {
            qv::GameObject* part = cable->cableParts[static_cast<size_t>(i)].get();
            CablePartCtrl* pc = part ? ctrls[static_cast<size_t>(i)].get() : nullptr;
            if (!pc) continue;
            // Part 0 sits on the near anchor and the last part one step short of the far one: a
            // span of 60 with 30 parts puts them at 0, 2, ... 58.
            part->transform().setPosition(s + (e - s) / static_cast<float>(parts) *
                                                  static_cast<float>(i));
            part->transform().setEulerAngles(qv::Vec3(0, 0, roll));
            pc->setCableSize(magnitude);
            pc->colliderType = 0;
            if (!pc->cablePartEffect.empty()) {
                // The second draw is made only when the first one misses, so a part shows at most
                // one decoration, and the number of values taken from the shared generator varies
                // from one laying to the next.
                if (random.rangeInt(0, 79) == 0) {
                    if (pc->cablePartEffect[0]) pc->cablePartEffect[0]->setActive(true);
                    pc->colliderType = 1;
                } else if (random.rangeInt(0, 89) == 1) {
                    // A template with a single decoration has nothing to show here.
                    if (pc->cablePartEffect.size() > 1 && pc->cablePartEffect[1]) {
                        pc->cablePartEffect[1]->setActive(true);
                        pc->colliderType = 2;
                    }
                }
            }
        }
        if (auto* joint = cable->cablePos[1]->getComponent<qv::ConfigurableJoint>())
            joint->setConnectedAnchor(qv::Vec3(0, 0.5f, 0));
        startRoutine(Timer(cnt));
    }
}

// Collapses both end lines at once, then sizes them a frame later from where the parts are by
// then.
qv::Routine PowerTowerCtrl::Timer(int cnt) {
    auto ends = [this, cnt]() -> std::pair<CablePartCtrl*, CablePartCtrl*> {
        CableCtrl* cable = cnt < static_cast<int>(cables.size())
                               ? cableOf(cables[static_cast<size_t>(cnt)])
                               : nullptr;
        if (!cable || cable->cableParts.size() < 2) return {nullptr, nullptr};
        auto ctrl = [](const qv::Ref<qv::GameObject>& g) {
            return g ? g->getComponent<CablePartCtrl>() : nullptr;
        };
        return {ctrl(cable->cableParts.front()), ctrl(cable->cableParts.back())};
    };
    auto [first, last] = ends();
    if (last) last->setCableSizeEnd(qv::Vec3(0));
    if (first) first->setCableSizeStart(qv::Vec3(0));
    co_await qv::NextFrame{};

    // The cable may have gone in the meantime: look everything up afresh.
    CableCtrl* cable =
        cnt < static_cast<int>(cables.size()) ? cableOf(cables[static_cast<size_t>(cnt)]) : nullptr;
    if (!cable || cable->cableParts.size() < 2 || cable->cablePos.size() < 2) co_return;
    auto [first2, last2] = ends();
    const auto& parts = cable->cableParts;
    size_t n = parts.size();
    // Only the length of the difference is used. As laid, a span of 60 has parts[28] at 56, so the
    // last line starts from a length of 4.
    if (last2 && parts[n - 2])
        last2->setCableSizeEnd(positionOf(cable->cablePos[1]) - positionOf(parts[n - 2]));
    // Measured to the second part because the first one is laid on the anchor itself, which would
    // give a length of 0.
    if (first2 && parts[1])
        first2->setCableSizeStart(positionOf(cable->cablePos[0]) - positionOf(parts[1]));
}

void PowerTowerCtrl::cablesFix(bool flg) {
    for (auto& cable : cables)
        if (CableCtrl* c = cableOf(cable)) c->cablesFix(flg);
}

// Does nothing before the cables are laid, as their part lists are still empty then.
void PowerTowerCtrl::cablesAppear() {
    for (auto& cable : cables) {
        CableCtrl* c = cableOf(cable);
        if (!c) continue;
        for (auto& part : c->cableParts) {
            CablePartCtrl* pc = part ? part->getComponent<CablePartCtrl>() : nullptr;
            if (!pc || !pc->cablePartLine) continue;
            if (auto* line = pc->cablePartLine->getComponent<qv::LineRenderer>())
                line->setEnabled(true);
        }
    }
}
