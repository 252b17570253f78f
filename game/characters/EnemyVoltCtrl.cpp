#include "game/characters/EnemyVoltCtrl.h"

#include "game/flow/MainCtrl.h"
#include "game/stage/StageCtrl.h"

void EnemyVoltCtrl::initialize(int _startPowerTowerIndex, int _moveActiveCableIndex,
                               float _startPowerTowerPercent) {
    moveActiveCableIndex = _moveActiveCableIndex;
    startPowerTowerIndex = _startPowerTowerIndex;
    startPowerTowerPercent = _startPowerTowerPercent;
    startPowerTower.reset();
    if (MainCtrl* main = MainCtrl::Instance(world()))
        if (StageCtrl* stage = main->stage ? main->stage->getComponent<StageCtrl>() : nullptr)
            if (startPowerTowerIndex >= 0 &&
                startPowerTowerIndex < static_cast<int>(stage->powerTowers.size()))
                startPowerTower = stage->powerTowers[static_cast<size_t>(startPowerTowerIndex)];
    posDistance = 0.0f;
}
