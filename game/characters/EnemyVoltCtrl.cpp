/*
 * Keeps a pulse on a cable slot, where it stays put until the runner has passed it far enough,
 * then moves it ahead. initialize finds the start tower and DelayStart turns tower and percent
 * into a distance a frame later; until then update has no tower and returns. Leaps change the
 * distance and the span data, while placing and lighting the object is a separate step that runs
 * only in play.
 */
#include "game/characters/EnemyVoltCtrl.h"

#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "game/characters/humanCtrl.h"
#include "game/flow/MainCtrl.h"
#include "game/stage/CableCtrl.h"
#include "game/stage/PowerTowerCtrl.h"
#include "game/stage/StageCtrl.h"

namespace {

PowerTowerCtrl* towerCtrl(const qv::GameObject* tower) {
    return tower ? tower->getComponent<PowerTowerCtrl>() : nullptr;
}

// A missing tower or slot counts as distance 0.
float slotDistance(const PowerTowerCtrl* t, int slot) {
    if (!t || slot < 0 || slot >= static_cast<int>(t->distance.size())) return 0.0f;
    return t->distance[static_cast<size_t>(slot)];
}

} // namespace

StageCtrl* EnemyVoltCtrl::currentStage() const {
    return StageCtrl::current(world());
}

void EnemyVoltCtrl::initialize(int _startPowerTowerIndex, int _moveActiveCableIndex,
                               float _startPowerTowerPercent) {
    moveActiveCableIndex = _moveActiveCableIndex;
    startPowerTowerIndex = _startPowerTowerIndex;
    startPowerTowerPercent = _startPowerTowerPercent;
    startPowerTower.reset();
    if (StageCtrl* stage = currentStage())
        startPowerTower =
            stage->startTowerFor("pulse " + gameObject().name(), startPowerTowerIndex);
    posDistance = 0.0f;
    startRoutine(DelayStart());
    if (auto* box = gameObject().getComponent<qv::BoxCollider>()) {
        box->setEnabled(true);
        box->setTrigger(true);
    }
}

qv::Routine EnemyVoltCtrl::DelayStart() {
    co_await qv::NextFrame{};
    StageCtrl* stage = currentStage();
    PowerTowerCtrl* start = towerCtrl(startPowerTower.get());
    // Leaving here does not set currentPowerTower, so a pulse that had none stays idle in update.
    if (!stage || !start) co_return;
    currentPowerTower = startPowerTower;
    PowerTowerCtrl* next = towerCtrl(start->nextPowerTower.get());
    float d0 = slotDistance(start, moveActiveCableIndex);
    float d1 = next ? slotDistance(next, moveActiveCableIndex) : d0;
    // Distances of 120 and 160 with a percent of 0.5 give 140; without a next tower the pulse sits
    // at the start tower's own distance.
    posDistance = d0 + (d1 - d0) * startPowerTowerPercent;
    auto at = stage->calcCableDistance2Percent(moveActiveCableIndex, posDistance,
                                               currentPowerTower.get());
    currentPowerTower = qv::Ref<qv::GameObject>(at.tower);
    posPercent = at.percent;
    world().log().tracef("pulse {} sits on slot {} at distance {:.3f}", gameObject().name(),
                         moveActiveCableIndex, posDistance);
}

void EnemyVoltCtrl::update() {
    if (!currentPowerTower) return;
    MainCtrl* main = MainCtrl::Instance(world());
    StageCtrl* stage = currentStage();
    if (!main || !stage) return;

    if (humanCtrl* runner = stage->player ? stage->player->getComponent<humanCtrl>() : nullptr)
        if (runner->posDistance > posDistance + kLeapBehind) {
            // One leap at most per frame, so a pulse left far behind catches up over several. The
            // distance is not mirrored at the end of the row and may run past it.
            posDistance += kLeapLength;
            if (world().random().rangeInt(0, 2) == 0)
                moveActiveCableIndex = runner->moveActiveCableIndex;
            world().log().tracef("pulse {} leaps to slot {} at distance {:.3f}",
                                 gameObject().name(), moveActiveCableIndex, posDistance);
            // Comes after the slot choice, because tower and percent must belong to the slot the
            // pulse is now on.
            auto at = stage->calcCableDistance2Percent(moveActiveCableIndex, posDistance,
                                                       currentPowerTower.get());
            // A lookup without a tower keeps the former one, as an empty reference would end all
            // further updates.
            if (at.tower) currentPowerTower = qv::Ref<qv::GameObject>(at.tower);
            posPercent = at.percent;
        }

    // Leaps above still count while this flag is off; only the object's position and its children
    // wait.
    if (!main->inGameFlg) return;

    PowerTowerCtrl* t = towerCtrl(currentPowerTower.get());
    // The negative test must come before the cast to size_t below, which would turn -1 into a huge
    // index.
    if (!t || moveActiveCableIndex < 0 ||
        moveActiveCableIndex >= static_cast<int>(t->cables.size()))
        return;
    const auto& cableObject = t->cables[static_cast<size_t>(moveActiveCableIndex)];
    if (CableCtrl* cable = cableObject ? cableObject->getComponent<CableCtrl>() : nullptr) {
        // Asked again each frame although posPercent changes only with a leap, so the pulse
        // follows its cable if that moves.
        posBuf = cable->calcCablePos(posPercent);
        transform().setPosition(posBuf);
        // The spark shows from the moment it is first on its cable, not parked
        // at the stage's origin before, and goes dark once the stage is
        // cleared: pulses that leapt past the row wait on the last tower, by
        // the camera of the clear view.
        bool lit = !main->stageClearFlg;
        // Switches the children and leaves this object active; setActive is called only where the
        // flag differs.
        for (qv::Transform* child : transform().children())
            if (child->gameObject().activeSelf() != lit) child->gameObject().setActive(lit);
    }
}
