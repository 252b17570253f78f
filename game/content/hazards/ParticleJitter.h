#pragma once
// Sparks: every frame the children of this object jump to new places inside
// a ball of `radius` around `center` and turn at random, which reads as
// crackling electricity. Uses its own random sequence, not the game's.
#include "engine/core/Component.h"
#include "engine/core/SmallRandom.h"
#include "engine/math/Math.h"

class ParticleJitter : public qv::Component {
public:
    qv::Vec3 center{0, 0.5f, 0};
    float radius = 0.35f;

    void update() override;

private:
    qv::SmallRandom random_{0x9e3779b9u};
};
