#pragma once
// A walking figure: walks back and forth along one cable slot of the row and
// keeps ahead of the runner. For now only its start: the stage hands it its
// start tower, slot, fraction and speeds when it lays the cables.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "game/characters/humanCtrl.h"

class EnemyCtrl : public humanCtrl {
public:
    int startPowerTowerIndex = 0;
    float startPowerTowerPercent = 0.0f;
    qv::Ref<qv::GameObject> startPowerTower;
    qv::Ref<qv::GameObject> humanModel;
    qv::Vec3 posBuf{0, 0, 0};
    qv::Vec3 posBufOld{0, 0, 0};

    void initialize(int _startPowerTowerIndex, int _moveActiveCableIndex,
                    float _startPowerTowerPercent, float _baseSpeed, float _animeSpeed);
};
