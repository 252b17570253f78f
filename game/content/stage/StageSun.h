#pragma once
// The stage's sun: its direction, colour and strength set on the scene's
// light when the stage comes up (the title's plain look puts the default
// back after a play stage).
#include "engine/core/Component.h"
#include "engine/math/Math.h"

class StageSun : public qv::Component {
public:
    qv::Vec3 direction{-0.4f, -1.0f, 0.6f};
    qv::Color color{1.0f, 0.96f, 0.88f, 1};
    float intensity = 1.0f;
    void start() override;
};
