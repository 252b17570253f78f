#pragma once
// A small random sequence of its own (xorshift32) for what must not touch the
// game's shared generator: the looks of effects, the landscape's scatter, the
// sounds' noise. Its own seed gives the same numbers on every platform, and the
// shared generator, with it every replay, stays untouched.
#include <cstdint>

namespace qv {

class SmallRandom {
public:
    explicit SmallRandom(uint32_t seed) : state_(seed) {}

    uint32_t word() {
        state_ ^= state_ << 13;
        state_ ^= state_ >> 17;
        state_ ^= state_ << 5;
        return state_;
    }
    // Uniform in [0, 1), from the word's top 24 bits.
    float unit() { return static_cast<float>(word() >> 8) / 16777216.0f; }
    // Uniform in [0, 1], from the word's low 24 bits.
    float closedUnit() {
        return static_cast<float>(word() & 0xffffff) / static_cast<float>(0xffffff);
    }
    // Uniform in [-1, 1), the whole word.
    float signedUnit() { return static_cast<float>(word()) / 2147483648.0f - 1.0f; }

private:
    uint32_t state_;
};

} // namespace qv
