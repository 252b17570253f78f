#pragma once
// Small arcs crackling out of a charge: every frame each child of this
// object (an arc drawn out from the origin) points a new random way, at a
// new length, and about a third of them are out, so the arcs flicker
// round the charge. Uses its own random sequence, not the game's.
#include "engine/core/Component.h"
#include "engine/core/SmallRandom.h"

class ArcCrackle : public qv::Component {
public:
    float showChance = 0.65f;

    void update() override;

private:
    qv::SmallRandom random_{0x6c8e9cf5u};
};
