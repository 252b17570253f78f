#pragma once
// Turns its object steadily about its own z axis (a windmill's sails).
#include "engine/core/Component.h"

class Spin : public qv::Component {
public:
    float degreesPerSecond = 20.0f;
    void lateUpdate() override;

private:
    float angle_ = 0.0f;
};
