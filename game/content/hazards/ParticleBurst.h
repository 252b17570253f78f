#pragma once
// A puff of particle-like meshes: the children of this object fly out from
// its origin, grow and fade over `duration`, then the object goes.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

#include <vector>

class ParticleBurst : public qv::Component {
public:
    float duration = 0.9f;
    float spread = 0.6f; // how far the particles get, world units
    float growth = 2.5f; // final size relative to the start

    void start() override;
    void update() override;

private:
    struct Particle {
        qv::Vec3 direction{0};
        float startScale = 1.0f;
    };
    std::vector<Particle> particles_;
    float elapsed_ = 0.0f;
};
