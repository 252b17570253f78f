#pragma once
// A thin bar on the in-game overlay: how much of the way from the first tower
// to the goal tower the runner has come, on its present cable. It only reads
// the runner and the stage.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class RunProgress : public qv::Component {
public:
    qv::Ref<qv::GameObject>
        fill; // its width follows the share run (the bar's own width at the goal)

    void lateUpdate() override;

    // The share 0..1 of the way to the goal at run distance `distance`
    // against the goal's distance `goal` (0 when there is no way to run).
    static float share(float distance, float goal);
};
