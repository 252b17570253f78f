#pragma once
// A house of the scenery: before its first frame it stands upright, facing
// where it faced, and settles 0.6 units into the ground.
#include "engine/core/Component.h"

class HouseCtrl : public qv::Component {
public:
    void start() override;
};
