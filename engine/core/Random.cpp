#include "engine/core/Random.h"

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
    std::uniform_int_distribution<int> d(lo, hi);
    Counted words{this};
    return d(words);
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
