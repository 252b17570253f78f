/*
 * Each update turns every child to a random orientation and either hides it or gives it a new
 * size.
 */
#include "game/content/ArcCrackle.h"

#include "engine/core/Transform.h"

float ArcCrackle::next() {
    state_ ^= state_ << 13;
    state_ ^= state_ >> 17;
    state_ ^= state_ << 5;
    return static_cast<float>(state_ >> 8) / 16777216.0f;
}

void ArcCrackle::update() {
    for (qv::Transform* c : transform().children()) {
        c->setLocalEulerAngles(qv::Vec3(next() * 360, next() * 360, next() * 360));
        // Zero scale hides the child; otherwise it gets 0.7 to just under 1.3.
        float s = next() < showChance ? 0.7f + 0.6f * next() : 0.0f;
        c->setLocalScale(qv::Vec3(s));
    }
}
