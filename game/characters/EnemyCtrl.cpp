#include "game/characters/EnemyCtrl.h"

#include "game/flow/MainCtrl.h"
#include "game/stage/StageCtrl.h"

void EnemyCtrl::initialize(int _startPowerTowerIndex, int _moveActiveCableIndex,
                           float _startPowerTowerPercent, float _baseSpeed, float _animeSpeed) {
    moveActiveCableIndex = _moveActiveCableIndex;
    startPowerTowerIndex = _startPowerTowerIndex;
    startPowerTowerPercent = _startPowerTowerPercent;
    baseSpeed = _baseSpeed;
    animeSpeed = _animeSpeed;
    startPowerTower.reset();
    if (MainCtrl* main = MainCtrl::Instance(world()))
        if (StageCtrl* stage = main->stage ? main->stage->getComponent<StageCtrl>() : nullptr)
            if (startPowerTowerIndex >= 0 &&
                startPowerTowerIndex < static_cast<int>(stage->powerTowers.size()))
                startPowerTower = stage->powerTowers[static_cast<size_t>(startPowerTowerIndex)];
    posDistance = 0.0f;
    posDistanceBack = 0.0f;
    velocity = 0.0f;
    speed = baseSpeed;
}
