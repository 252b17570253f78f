#pragma once
// An electric pulse: sits at one place of a cable slot and leaps ahead once
// the runner has passed it. For now only its start: the stage hands it its
// start tower, slot and fraction when it lays the cables.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

class EnemyVoltCtrl : public qv::Component {
public:
    int startPowerTowerIndex = 0;
    float startPowerTowerPercent = 0.0f;
    int moveActiveCableIndex = 0;
    float posDistance = 0.0f;
    qv::Ref<qv::GameObject> startPowerTower;
    qv::Ref<qv::GameObject> currentPowerTower;
    float posPercent = 0.0f;
    qv::Vec3 posBuf{0, 0, 0};

    void initialize(int _startPowerTowerIndex, int _moveActiveCableIndex,
                    float _startPowerTowerPercent);
};
