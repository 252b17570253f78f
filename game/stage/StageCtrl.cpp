/*
 * Runs a stage's row of towers and the distance model along its six slots. initialize links the
 * towers and sums the straight anchor-to-anchor lengths into a table per tower and slot;
 * cablesCals later lays the cables and places the player and the figures. The conversions turn a
 * distance into a tower and a fraction of its span, and back, and hand the fraction to the cable
 * when a world point is wanted. They read the tower list and distances that initialize fills, so
 * it has to run first.
 */
#include "game/stage/StageCtrl.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiText.h"
#include "game/characters/EnemyCtrl.h"
#include "game/characters/EnemyVoltCtrl.h"
#include "game/flow/MainCtrl.h"
#include "game/player/PlayerCtrl.h"
#include "game/stage/CableCtrl.h"
#include "game/stage/PowerTowerCtrl.h"

#include <fmt/format.h>

StageCtrl* StageCtrl::current(qv::World& world) {
    MainCtrl* main = MainCtrl::Instance(world);
    return main && main->stage ? main->stage->getComponent<StageCtrl>() : nullptr;
}

// An index outside the row is logged under the caller's name and answered with an empty reference,
// which the caller has to check.
qv::Ref<qv::GameObject> StageCtrl::startTowerFor(const std::string& who, int index) {
    if (index >= 0 && index < static_cast<int>(powerTowers.size()))
        return powerTowers[static_cast<size_t>(index)];
    world().log().errorf("{}: start tower {} is not in the row of {}", who, index,
                         powerTowers.size());
    return {};
}

namespace {

// Sizes the distance tables; towers with shorter anchor, distance or cable lists are skipped by
// size checks at each use.
constexpr int kSlots = 6;

qv::Vec3 positionOf(const qv::Ref<qv::GameObject>& g) {
    return g ? g->transform().position() : qv::Vec3(0);
}

} // namespace

// Null for an index outside the row and also for an entry without the component, so callers test
// the result and not just the index.
PowerTowerCtrl* StageCtrl::tower(int k) const {
    if (k < 0 || k >= static_cast<int>(towerCtrls_.size())) return nullptr;
    return towerCtrls_[static_cast<size_t>(k)].get();
}

// The distance at which tower k stands along a slot. Unknown towers or slots read as 0, the same
// value the first tower has.
float StageCtrl::D(int k, int slot) const {
    PowerTowerCtrl* t = tower(k);
    if (!t || slot < 0 || slot >= static_cast<int>(t->distance.size())) return 0.0f;
    return t->distance[static_cast<size_t>(slot)];
}

void StageCtrl::initialize() {
    qv::World& w = world();
    // Each screen step below tests main, so the links and distances are built even without it.
    MainCtrl* main = MainCtrl::Instance(w);

    // 1. The label: play stages count 1, 2, 3 round; the title stage (-1) gets 0.
    if (main && main->stageText)
        if (auto* text = main->stageText->getComponent<qv::UiText>())
            text->text = fmt::format("stage {}", stageIndex % 3 + 1);
    // 2.
    if (main && main->timePanel) main->timePanel->setActive(false);
    // 3.
    qv::RenderSystem& render = w.system<qv::RenderSystem>();
    render.setAmbient(qv::Color{sunLightR / 255.0f, sunLightG / 255.0f, sunLightB / 255.0f, 1.0f});
    // 4.
    if (main && main->mainCamera) {
        main->mainCamera->transform().setPosition(qv::Vec3(0, 80, 0));
        main->mainCamera->transform().setEulerAngles(qv::Vec3(0, 30, 0));
    }
    // 5.
    if (skyBox)
        render.setSky(*skyBox);
    else if (main && main->defaultSkyBox)
        render.setSky(*main->defaultSkyBox);

    // 6.
    const int n = static_cast<int>(powerTowers.size());
    // Rebuilt from zero, so a second run does not add onto the sums of the first.
    allDistance.assign(kSlots, 0.0f);
    accumulationDistance.assign(static_cast<size_t>(n), std::vector<float>(kSlots, 0.0f));
    // Missing towers keep a null entry, so that index k means the same tower here and in
    // powerTowers.
    towerCtrls_.clear();
    for (auto& t : powerTowers)
        towerCtrls_.emplace_back(t ? t->getComponent<PowerTowerCtrl>() : nullptr);

    // 7. Neighbour links (the ends keep what they had).
    for (int k = 0; k < n; ++k) {
        PowerTowerCtrl* t = tower(k);
        if (!t) continue;
        t->index = k;
        // Preparing and laying cables both take an empty nextPowerTower for the end of the row, so
        // the links are set before either is asked for.
        if (k < n - 1) t->nextPowerTower = powerTowers[static_cast<size_t>(k + 1)];
        if (k > 0) t->prevPowerTower = powerTowers[static_cast<size_t>(k - 1)];
    }

    // 8. Cumulative straight lengths along every slot.
    if (n > 0) {
        // Spans of 50 and 60 give the towers 0, 50 and 110, and a total of 110. A pair with a
        // missing anchor adds 0. The anchors are measured where they stand now; moving one later
        // leaves these sums as they are.
        for (int s = 0; s < kSlots; ++s) {
            accumulationDistance[0][static_cast<size_t>(s)] = 0.0f;
            for (int k = 0; k < n - 1; ++k) {
                PowerTowerCtrl* a = tower(k);
                PowerTowerCtrl* b = tower(k + 1);
                float len = 0.0f;
                if (a && b && s < static_cast<int>(a->cablePos.size()) &&
                    s < static_cast<int>(b->cablePos.size()))
                    len = qv::math::distance(positionOf(a->cablePos[static_cast<size_t>(s)]),
                                             positionOf(b->cablePos[static_cast<size_t>(s)]));
                allDistance[static_cast<size_t>(s)] += len;
                accumulationDistance[static_cast<size_t>(k + 1)][static_cast<size_t>(s)] =
                    accumulationDistance[static_cast<size_t>(k)][static_cast<size_t>(s)] + len;
            }
        }
    }

    // 9. Every tower keeps its own distances; every cable hears its span's length.
    for (int k = 0; k < n; ++k) {
        PowerTowerCtrl* t = tower(k);
        if (!t) continue;
        for (int s = 0; s < kSlots; ++s) {
            const auto& row = accumulationDistance[static_cast<size_t>(k)];
            // Only entries that already exist are written; the list is not grown here.
            if (s < static_cast<int>(t->distance.size()))
                t->distance[static_cast<size_t>(s)] = row[static_cast<size_t>(s)];
            float span =
                k < n - 1
                    ? accumulationDistance[static_cast<size_t>(k + 1)][static_cast<size_t>(s)] -
                          row[static_cast<size_t>(s)]
                    : 0.0f;
            if (s < static_cast<int>(t->cables.size()) && t->cables[static_cast<size_t>(s)])
                if (auto* cable = t->cables[static_cast<size_t>(s)]->getComponent<CableCtrl>())
                    cable->setTowerCablePosDistance(span);
        }
    }

    // While a stage loads for play its cables build their parts ahead, a few a
    // frame. The title's stage lays its cables too, but builds their parts when
    // it lays them.
    if (!main || !main->isTitle)
        for (int k = 0; k < n; ++k)
            if (PowerTowerCtrl* t = tower(k)) t->prepareCables();

    // 10. The title logo shows on the title stage only.
    if (main) {
        if (main->isTitle) {
            main->titleSetActive(true);
            main->titleInitialize();
        } else {
            main->titleSetActive(false);
        }
    }
    // 11.
    if (main && main->flickGuide) main->flickGuide->setActive(false);
    // 12.
    scoreTime = 0.0f;
}

void StageCtrl::cablesCals() {
    qv::World& w = world();
    // Laying comes before the player and the figures are initialized, because points on a cable
    // are read from parts that laying creates.
    for (auto& t : powerTowers)
        if (PowerTowerCtrl* pt = t ? t->getComponent<PowerTowerCtrl>() : nullptr) pt->cablesCals();

    if (player)
        if (auto* pc = player->getComponent<PlayerCtrl>()) pc->initialize();

    // The same stage index places its figures and pulses the same way every time.
    qv::Random& random = w.random();
    // Seeded only now because laying the cables draws a varying number of values from the same
    // generator; seeding earlier would let the decorations shift the figures.
    random.setSeed(stageIndex);
    for (auto& e : enemys) {
        // One draw per statement fixes the order, which C++ leaves open among call arguments. The
        // draws also come before the component test, so an empty entry uses up its five values and
        // later figures keep theirs.
        int startTower = random.rangeInt(0, 1);
        int slot = random.rangeInt(0, 5);
        float percent = random.rangeFloat(0.1f, 0.9f);
        float baseSpeed = random.rangeFloat(3.0f, 4.0f);
        float animeSpeed = random.rangeFloat(2.0f, 3.0f);
        if (auto* ec = e ? e->getComponent<EnemyCtrl>() : nullptr)
            ec->initialize(startTower, slot, percent, baseSpeed, animeSpeed);
    }
    // These draws continue the same sequence, so adding or removing an entry in enemys changes
    // where every pulse starts.
    for (auto& v : enemyVolts) {
        int startTower = random.rangeInt(1, 3);
        int slot = random.rangeInt(0, 5);
        float percent = random.rangeFloat(0.1f, 0.9f);
        if (auto* vc = v ? v->getComponent<EnemyVoltCtrl>() : nullptr)
            vc->initialize(startTower, slot, percent);
    }
}

// Finds the span around a distance by walking from the current tower, so a nearby answer takes few
// steps. With towers at 0, 50 and 110 and tower 0 as current, 70 steps on to tower 1 and gives (70
// - 50) / 60 = 0.33.
StageCtrl::CablePlace
StageCtrl::calcCableDistance2Percent(int cableIndex, float distance,
                                     const qv::GameObject* currentTower) const {
    const int n = static_cast<int>(towerCtrls_.size());
    CablePlace r;
    if (n < 2) {
        // No span to be on: the first tower, at its start.
        r.tower = n == 1 ? powerTowers[0].get() : nullptr;
        return r;
    }
    const int s = cableIndex;
    const float d = distance;
    int c = 0;
    // The index is the one initialize stored; without a current tower the search starts at the
    // first span.
    if (currentTower)
        if (auto* pt = currentTower->getComponent<PowerTowerCtrl>()) c = pt->index;
    // The search needs a current tower with a next one; the last one (or a
    // stranger) searches from the next-to-last instead of reading past the row.
    if (c < 0 || c > n - 2) c = n - 2;

    // i is the tower at the far end of the candidate span, so tower i - 1 owns the cable. An i of
    // 0 means before the row, and n means past it.
    int i = c + 1;
    for (;;) {
        // The comparison is strict, so a distance exactly at a tower belongs to the span that
        // starts there, with fraction 0.
        while (i >= 1 && D(i - 1, s) > d)
            --i;
        if (i == 0) break;
        if (D(i, s) > d) break;
        ++i;
        if (i >= n - 1) break;
    }

    if (i == 0) {
        // Before the first tower: mirrored back onto the first span.
        r.tower = powerTowers[0].get();
        // The first tower stands at 0, so -5 on a first span of 50 becomes 0.1.
        r.percent = -d / D(1, s);
        r.mirrored = true;
    } else if (i == n) {
        // Past the last tower (from the next-to-last one): mirrored back onto
        // the last span, measured from its start so that it lands just short
        // of the end.
        float back = 2.0f * D(n - 1, s) - d;
        // With towers at 0, 50 and 110, a distance of 115 folds back to 105, which is (105 - 50) /
        // 60 = 0.92 of the last span.
        r.tower = powerTowers[static_cast<size_t>(n - 2)].get();
        r.percent = (back - D(n - 2, s)) / (D(n - 1, s) - D(n - 2, s));
        r.mirrored = true;
    } else {
        r.tower = powerTowers[static_cast<size_t>(i - 1)].get();
        r.percent = (d - D(i - 1, s)) / (D(i, s) - D(i - 1, s));
    }
    return r;
}

// The way back from a fraction to a distance, using the straight length as the table does: 0.5 of
// a span of 60 that starts at 50 gives 80. The fraction is not clamped, and an unknown tower or
// slot gives 0.
float StageCtrl::calcCablePercent2Distance(const qv::GameObject* towerObject, int cableIndex,
                                           float percent) const {
    auto* t = towerObject ? towerObject->getComponent<PowerTowerCtrl>() : nullptr;
    if (!t || cableIndex < 0 || cableIndex >= static_cast<int>(t->distance.size())) return 0.0f;
    float base = t->distance[static_cast<size_t>(cableIndex)];
    auto* next = t->nextPowerTower ? t->nextPowerTower->getComponent<PowerTowerCtrl>() : nullptr;
    // The last tower has no span after it.
    if (!next || cableIndex >= static_cast<int>(t->cablePos.size()) ||
        cableIndex >= static_cast<int>(next->cablePos.size()))
        return base;
    // Measured afresh from the anchors and not taken from the table.
    float len = qv::math::distance(positionOf(t->cablePos[static_cast<size_t>(cableIndex)]),
                                   positionOf(next->cablePos[static_cast<size_t>(cableIndex)]));
    return base + len * percent;
}

// The distance runs along the straight spans, but the point returned lies on the cable as it hangs
// now. A missing tower, slot or cable gives the world origin, which callers cannot tell from a
// real point there.
qv::Vec3 StageCtrl::calcCableDistance2Pos(int cableIndex, float distance,
                                          const qv::GameObject* currentTower) const {
    CablePlace p = calcCableDistance2Percent(cableIndex, distance, currentTower);
    auto* t = p.tower ? p.tower->getComponent<PowerTowerCtrl>() : nullptr;
    if (!t || cableIndex < 0 || cableIndex >= static_cast<int>(t->cables.size()) ||
        !t->cables[static_cast<size_t>(cableIndex)])
        return qv::Vec3(0);
    auto* cable = t->cables[static_cast<size_t>(cableIndex)]->getComponent<CableCtrl>();
    return cable ? cable->calcCablePos(p.percent) : qv::Vec3(0);
}

// Takes the slope from a formula and not from the simulated parts: the height lost to the next
// tower plus an even sag. Between level towers it runs from 0.67 at fraction 0 through 0 in the
// middle to -0.67 at 1, positive meaning downhill toward the next tower.
float StageCtrl::calcCableDistance2Velocity(int cableIndex, float distance,
                                            const qv::GameObject* currentTower) const {
    CablePlace p = calcCableDistance2Percent(cableIndex, distance, currentTower);
    auto* t = p.tower ? p.tower->getComponent<PowerTowerCtrl>() : nullptr;
    if (!t) return 0.0f;
    float y0 = p.tower->transform().position().y;
    // Without a next tower the height term drops out and only the sag term remains.
    float y1 = t->nextPowerTower ? t->nextPowerTower->transform().position().y : y0;
    float f = p.percent;
    return ((y0 - y1) / 5.0f - 2.0f * (2.0f * f - 1.0f)) / 3.0f;
}
