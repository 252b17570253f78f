#pragma once
// The stage's fog: set on the scene's light settings when the stage comes up.
#include "engine/core/Component.h"
#include "engine/render/Fog.h"

class StageFog : public qv::Component {
public:
    qv::Fog fog;
    void start() override;
};
