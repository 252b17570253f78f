#pragma once
// The stage root: owns the tower row and the distance model along the six
// cable slots. (Set-up and conversions are filled in with the stage world.)
#include "engine/core/Component.h"

class StageCtrl : public qv::Component {
public:
    // -1 for the title stage, otherwise the play stage index (not reduced).
    int stageIndex = 0;

    void start() override { initialize(); }

    void initialize();
    // Lays the cables and places the player, figures and pulses.
    void cablesCals();
};
