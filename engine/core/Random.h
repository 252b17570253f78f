#pragma once
// Seedable uniform random numbers. Integer draws include both ends
// ("from 0 to 79" can give 79); float draws cover the closed interval.
#include <cstdint>
#include <random>

namespace qv {

class Random {
public:
    explicit Random(int32_t seed = 0) { setSeed(seed); }
    void setSeed(int32_t seed);

    int rangeInt(int minInclusive, int maxInclusive);
    float rangeFloat(float min, float max);
    // Uniform in [0, 1].
    float value();

private:
    std::mt19937 engine_;
};

} // namespace qv
