#include "engine/core/Random.h"

#include <cstdint>
#include <utility>

namespace qv {

void Random::setSeed(int32_t seed) {
    engine_.seed(static_cast<uint32_t>(seed));
    seed_ = seed;
    draws_ = 0;
}

void Random::restore(int32_t seed, uint64_t draws) {
    setSeed(seed);
    engine_.discard(draws);
    draws_ = draws;
}

int Random::rangeInt(int lo, int hi) {
    if (hi < lo) std::swap(lo, hi);
    // The 32-bit word mapped onto the span by multiplying and keeping the high
    // half, with the low half's few biased values drawn again (Lemire's method):
    // the rule the Linux standard library's uniform_int_distribution follows
    // for a 32-bit generator, written out so that every build draws the same
    // numbers, and the desktop's stages stay the ones they were.
    Counted words{this};
    uint32_t range = static_cast<uint32_t>(hi) - static_cast<uint32_t>(lo);
    uint32_t offset;
    if (range == UINT32_MAX) {
        offset = words();
    } else {
        uint32_t span = range + 1;
        uint64_t product = static_cast<uint64_t>(words()) * span;
        uint32_t low = static_cast<uint32_t>(product);
        if (low < span) {
            uint32_t threshold = (0u - span) % span;
            while (low < threshold) {
                product = static_cast<uint64_t>(words()) * span;
                low = static_cast<uint32_t>(product);
            }
        }
        offset = static_cast<uint32_t>(product >> 32);
    }
    return static_cast<int>(static_cast<uint32_t>(lo) + offset);
}

float Random::value() {
    // mt19937 gives 32 uniform bits; dividing by their maximum reaches 1 exactly.
    return static_cast<float>(static_cast<double>(Counted{this}()) / 4294967295.0);
}

float Random::rangeFloat(float lo, float hi) {
    float v = lo + (hi - lo) * value();
    // Rounding may step a hair outside; the interval is closed, not wider.
    float a = lo < hi ? lo : hi, b = lo < hi ? hi : lo;
    return v < a ? a : (v > b ? b : v);
}

} // namespace qv
