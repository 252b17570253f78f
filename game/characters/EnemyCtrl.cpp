/*
 * Walks a figure to and fro along one cable slot of the stage's line of towers. Its place is a
 * single number, posDistance, measured along the whole line; the stage turns that into a tower and
 * a percentage, and the cable there into a world position. initialize has to come first: it sets
 * the walking values and starts DelayStart, which places the figure after a frame's wait. Until
 * currentPowerTower is set, update does nothing.
 */
#include "game/characters/EnemyCtrl.h"

#include "engine/core/World.h"
#include "engine/math/Functions.h"
#include "engine/render/MeshRenderer.h"
#include "game/flow/MainCtrl.h"
#include "game/stage/CableCtrl.h"
#include "game/stage/PowerTowerCtrl.h"
#include "game/stage/StageCtrl.h"

#include <cmath>

namespace {

PowerTowerCtrl* towerCtrl(const qv::GameObject* tower) {
    return tower ? tower->getComponent<PowerTowerCtrl>() : nullptr;
}

CableCtrl* cableOf(const qv::GameObject* tower, int slot) {
    PowerTowerCtrl* t = towerCtrl(tower);
    if (!t || slot < 0 || slot >= static_cast<int>(t->cables.size())) return nullptr;
    const auto& cable = t->cables[static_cast<size_t>(slot)];
    return cable ? cable->getComponent<CableCtrl>() : nullptr;
}

float slotDistance(const PowerTowerCtrl* t, int slot) {
    if (!t || slot < 0 || slot >= static_cast<int>(t->distance.size())) return 0.0f;
    return t->distance[static_cast<size_t>(slot)];
}

} // namespace

// Z part of the cross product: (1,0) and (0,1) give 1, swapping them gives -1, and parallel
// vectors give 0.
float EnemyCtrl::Cross2D(float a_x, float a_y, float b_x, float b_y) {
    return a_x * b_y - a_y * b_x;
}

// Folds a distance past the far end back onto the line: 107 on a line of 100 becomes 93. Negative
// distances pass through unchanged.
float EnemyCtrl::mirrorAtEnd(float distance, float lineLength) {
    return distance > lineLength ? lineLength - (distance - lineLength) : distance;
}

// True when the runner is more than kLeapBehind ahead and one leap is enough to close that gap. If
// kLeapBehind were 2 and kLeapLength 10 on a line of 100, a figure at 0 would leap for a runner at
// 5 but not for one at 13, as 13 is beyond 10 + 2. The landing point is folded at the end, so a
// leap that would only bounce back does not count.
bool EnemyCtrl::leaps(float figure, float runner, float lineLength) {
    if (!(runner > figure + kLeapBehind)) return false;
    return !(runner > mirrorAtEnd(figure + kLeapLength, lineLength) + kLeapBehind);
}

StageCtrl* EnemyCtrl::currentStage() const {
    return StageCtrl::current(world());
}

void EnemyCtrl::initialize(int _startPowerTowerIndex, int _moveActiveCableIndex,
                           float _startPowerTowerPercent, float _baseSpeed, float _animeSpeed) {
    moveActiveCableIndex = _moveActiveCableIndex;
    startPowerTowerIndex = _startPowerTowerIndex;
    startPowerTowerPercent = _startPowerTowerPercent;
    baseSpeed = _baseSpeed;
    animeSpeed = _animeSpeed;
    startPowerTower.reset();
    if (StageCtrl* stage = currentStage())
        startPowerTower =
            stage->startTowerFor("walking figure " + gameObject().name(), startPowerTowerIndex);
    posDistance = 0.0f;
    posDistanceBack = 0.0f;
    velocity = 0.0f;
    // The sign of speed is the walking direction and flips at the ends; baseSpeed keeps the given
    // value.
    speed = baseSpeed;

    if (qv::Animator* a = human ? human->getComponent<qv::Animator>() : nullptr) {
        a->setFloat("Speed", animeSpeed);
        animator = qv::Ref<qv::Animator>(a);
    }
    startRoutine(DelayStart());

    setupRagdoll(gameObject());
    SetRagdoll(false, AllRagdollRigidbodies, AllRagdollCapsuleColliders, AllRagdollBoxColliders,
               AllRagdollSphereColliders);
    SetRagdollColliders(false, AllRagdollCapsuleColliders, AllRagdollBoxColliders,
                        AllRagdollSphereColliders);
    // Comes after the ragdoll calls, so whatever they did to this box, it ends up enabled and a
    // trigger.
    if (auto* box = gameObject().getComponent<qv::BoxCollider>()) {
        box->setEnabled(true);
        box->setTrigger(true);
    }
}

qv::Routine EnemyCtrl::DelayStart() {
    co_await qv::NextFrame{};
    StageCtrl* stage = currentStage();
    PowerTowerCtrl* start = towerCtrl(startPowerTower.get());
    if (!stage || !start) co_return; // no stage or no start tower: the figure stays put
    currentPowerTower = startPowerTower;

    PowerTowerCtrl* next = towerCtrl(start->nextPowerTower.get());
    float d0 = slotDistance(start, moveActiveCableIndex);
    float d1 = next ? slotDistance(next, moveActiveCableIndex) : d0;
    // Interpolates between the two towers: distances 40 and 60 with 0.25 give 45. Without a next
    // tower d1 equals d0, and the figure starts at the tower itself.
    posDistance = d0 + (d1 - d0) * startPowerTowerPercent;
    posDistanceBack = posDistance;

    if (human)
        if (auto* a = human->getComponent<qv::Animator>()) a->setTrigger("Enemy001");

    auto at = stage->calcCableDistance2Percent(moveActiveCableIndex, posDistance,
                                               currentPowerTower.get());
    currentPowerTower = qv::Ref<qv::GameObject>(at.tower);
    posPercent = at.percent;
    // Gives the first update a real previous position to take the heading from.
    if (CableCtrl* cable = cableOf(currentPowerTower.get(), moveActiveCableIndex))
        posBuf = cable->calcCablePos(posPercent);
    posBufOld = posBuf;
    world().log().tracef("walking figure {} starts on slot {} at distance {:.3f}, speed {:.3f}",
                         gameObject().name(), moveActiveCableIndex, posDistance, speed);
    if (MainCtrl* main = MainCtrl::Instance(world()); main && !main->inGameFlg) showModel(false);
}

// Switches the renderers only; update keeps moving a hidden figure.
void EnemyCtrl::showModel(bool shown) {
    for (qv::MeshRenderer* r : gameObject().getComponentsInChildren<qv::MeshRenderer>(true))
        r->setEnabled(shown);
    shown_ = shown;
}

void EnemyCtrl::update() {
    if (!currentPowerTower) return;
    if (!shown_)
        if (MainCtrl* main = MainCtrl::Instance(world()); main && main->inGameFlg) showModel(true);
    StageCtrl* stage = currentStage();
    if (!stage) return;
    // A negative index becomes a huge value in this cast and so fails the range check, reading as
    // length 0.
    size_t slot = static_cast<size_t>(moveActiveCableIndex);
    float line = slot < stage->allDistance.size() ? stage->allDistance[slot] : 0.0f;

    // Keep ahead of the runner. posDistanceBack is taken after the leap, so a
    // leap never reads as a crossing in the runner's hit test.
    if (humanCtrl* runner = stage->player ? stage->player->getComponent<humanCtrl>() : nullptr)
        if (leaps(posDistance, runner->posDistance, line)) {
            // May land past the end; the fold below brings it back and turns the figure round.
            posDistance += kLeapLength;
            if (world().random().rangeInt(0, 2) == 0)
                moveActiveCableIndex = runner->moveActiveCableIndex;
            world().log().tracef("walking figure {} leaps to slot {} at distance {:.3f}",
                                 gameObject().name(), moveActiveCableIndex, posDistance);
            // The slot may have changed, and each slot has its own line length.
            slot = static_cast<size_t>(moveActiveCableIndex);
            line = slot < stage->allDistance.size() ? stage->allDistance[slot] : 0.0f;
        }

    posDistanceBack = posDistance;
    posDistance += speed * world().time().deltaTime;
    // Turns at either end without losing the overshoot: on a line of 100, a step to 100.5 becomes
    // 99.5 with speed reversed, and -0.3 becomes 0.3.
    if (posDistance > line) {
        speed = -speed;
        posDistance = line - (posDistance - line);
    }
    if (posDistance < 0.0f) {
        posDistance = -posDistance;
        speed = -speed;
    }

    auto at = stage->calcCableDistance2Percent(moveActiveCableIndex, posDistance,
                                               currentPowerTower.get());
    // Keeps the last tower when none is returned; clearing it would stop update for good.
    if (at.tower) currentPowerTower = qv::Ref<qv::GameObject>(at.tower);
    posPercent = at.percent;

    CableCtrl* cable = cableOf(currentPowerTower.get(), moveActiveCableIndex);
    posBufOld = posBuf;
    if (cable) posBuf = cable->calcCablePos(posPercent);
    transform().setPosition(posBuf);

    // Face the way it moved; a figure that stood still keeps its heading.
    if (posBuf != posBufOld) {
        qv::Vec3 m = humanModel ? humanModel->transform().eulerAngles() : qv::Vec3(0);
        // Yaw in degrees from old position to new: moving along +z gives 0, along +x gives -270,
        // the same as 90.
        float h =
            qv::math::atan2(posBufOld.x - posBuf.x, posBufOld.z - posBuf.z) * qv::kRad2Deg - 180.0f;
        transform().setEulerAngles(qv::Vec3(m.x, h, m.z));
    }

    // Follows the position lookup, so any effect on the cable reaches this figure's position no
    // sooner than the next update.
    if (cable) cable->calcCableWeit(posPercent, 1.0f, 0.0f);
}
