/*
 * Turns the ring to face along the line from the pulse's current tower to the next one, and leaves
 * its rotation alone while any link in that chain is missing.
 */
#include "game/content/hazards/CableRing.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "game/characters/EnemyVoltCtrl.h"
#include "game/stage/PowerTowerCtrl.h"

void CableRing::lateUpdate() {
    qv::Transform* parent = transform().parent();
    EnemyVoltCtrl* pulse = parent ? parent->gameObject().getComponent<EnemyVoltCtrl>() : nullptr;
    if (!pulse || !pulse->currentPowerTower) return;
    auto* tower = pulse->currentPowerTower->getComponent<PowerTowerCtrl>();
    if (!tower || !tower->nextPowerTower) return;
    qv::Vec3 along = tower->nextPowerTower->transform().position() -
                     pulse->currentPowerTower->transform().position();
    along.y = 0.0f;
    // Towers level with each other in x and z give no direction, so the last rotation stays.
    if (glm::dot(along, along) < 1e-6f) return;
    qv::Vec3 at = transform().position();
    transform().lookAt(at + along);
}
