#pragma once
// The random numbers of the looks (sparks, glows, arcs): a small xorshift32
// sequence of its own per effect, so that the effects leave the game's
// sequence, and with it every replay, untouched.
#include <cstdint>

class EffectRandom {
public:
    explicit EffectRandom(uint32_t seed) : state_(seed) {}

    // Uniform in [0, 1).
    float next() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return static_cast<float>(state_ >> 8) / 16777216.0f;
    }

private:
    uint32_t state_;
};
