#pragma once
// An electric pulse: a charge that sits at one distance along a cable slot
// and only follows the cable's sway. Once the runner is more than 5 units
// past it, it leaps 100 units along the line (one time in three onto the
// runner's slot), so the runner keeps meeting pulses further on. A leap is
// not stopped at the end of the row: a pulse beyond it stays beyond it.
//
// The runner's hit test reads moveActiveCableIndex and posDistance; a pulse
// has no previous distance, since it does not move between leaps.
//
// Life: initialize (from the stage when it lays the cables) starts
// DelayStart, which a frame later resolves the start place. Every frame the
// pulse may leap; while the game is in play it is also hung on its cable.
// Before play its object stays wherever it was; its look (the children of
// its object) is switched on the first time it is hung on its cable.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"

class StageCtrl;

class EnemyVoltCtrl : public qv::Component {
public:
    static constexpr float kLeapLength = 100.0f;
    static constexpr float kLeapBehind = 5.0f;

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
    qv::Routine DelayStart();
    void update() override;

private:
    StageCtrl* currentStage() const;
};
