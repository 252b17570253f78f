/*
 * On every update gives each child a new random place, turn and size.
 */
#include "game/content/ParticleJitter.h"

#include "engine/core/Transform.h"

float ParticleJitter::next() {
    // xorshift32: plenty for sparks, and it leaves the game's sequence untouched.
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    // The upper 24 bits divided by 2^24 give 0 up to just under 1.
    return static_cast<float>(state_ >> 8) / 16777216.0f;
}

void ParticleJitter::update() {
    for (qv::Transform* c : transform().children()) {
        qv::Vec3 p(next() * 2 - 1, next() * 2 - 1, next() * 2 - 1);
        // The offsets fill a box around `center`, not a ball.
        c->setLocalPosition(center + p * radius);
        c->setLocalEulerAngles(qv::Vec3(next() * 360, next() * 360, next() * 360));
        float s = 0.5f + next();
        c->setLocalScale(qv::Vec3(s, s * 3.0f, s));
    }
}
