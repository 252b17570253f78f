#pragma once
// A walking figure: walks back and forth along one cable slot of the row at
// its own speed and keeps ahead of the runner. Once the runner is more than
// 5 units past it, it leaps 30 units along the line (one time in three onto
// the runner's slot), so the runner keeps meeting figures further on. It
// never reacts to a hit: the runner's hit test reads moveActiveCableIndex,
// posDistance and posDistanceBack, and the figure walks on.
//
// Life: initialize (from the stage when it lays the cables) sets the rig up
// and starts DelayStart, which a frame later puts the figure on its start
// span and starts the walk; from then on every frame steps it, turns it at
// the ends of the row, hangs it on its cable and weighs the cable down.
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/math/Math.h"
#include "game/characters/humanCtrl.h"

class StageCtrl;

class EnemyCtrl : public humanCtrl {
public:
    // A leap's length, and how far the runner must be past the figure for one.
    static constexpr float kLeapLength = 30.0f;
    static constexpr float kLeapBehind = 5.0f;

    int startPowerTowerIndex = 0;
    float startPowerTowerPercent = 0.0f;
    qv::Ref<qv::GameObject> startPowerTower;
    qv::Ref<qv::GameObject> humanModel; // the model; its x and z angles are kept on turns
    qv::Vec3 posBuf{0, 0, 0};
    qv::Vec3 posBufOld{0, 0, 0};

    void initialize(int _startPowerTowerIndex, int _moveActiveCableIndex,
                    float _startPowerTowerPercent, float _baseSpeed, float _animeSpeed);
    qv::Routine DelayStart();
    void update() override;

    static float Cross2D(float a_x, float a_y, float b_x, float b_y);

    // Where a distance past the end of a line of length `lineLength` comes
    // back to: the overshoot mirrored inside the line. Others stay.
    static float mirrorAtEnd(float distance, float lineLength);
    // Whether a figure at `figure` leaps with the runner at `runner` on a line
    // of `lineLength`: the runner is more than 5 units past it, and the leap
    // (mirrored at the end of the line) takes it out of that reach. Near the
    // end of the row a leap can land behind the runner again; taking it would
    // make the figure jump to and fro every frame.
    static bool leaps(float figure, float runner, float lineLength);

private:
    StageCtrl* currentStage() const;
    // The figure is drawn only once play has started: while the stage loads its
    // cables are not drawn yet, and a figure would walk on nothing.
    void showModel(bool shown);
    bool shown_ = true;
};
