#pragma once
// A decoration that wobbles: every frame its local rotation is the Euler
// angles (sin(t timingX) sizeX, sin(t timingY) sizeY, sin(t timingZ) sizeZ)
// with t the game clock, so it holds still while the game is paused.
#include "engine/core/Component.h"

class rotateObject : public qv::Component {
public:
    // ---- Set in the scene
    float timingX = 0.0f, timingY = 0.0f, timingZ = 0.0f; // radians per second
    float sizeX = 0.0f, sizeY = 0.0f, sizeZ = 0.0f;       // degrees

    void update() override;
};
