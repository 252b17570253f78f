#pragma once
// Seedable uniform random numbers. Integer draws include both ends
// ("from 0 to 79" can give 79); float draws cover the closed interval. The
// words come from mt19937, which the language fixes bit for bit; how they map
// onto numbers is the engine's own rule, the same in every build.
//
// The generator counts the 32-bit words it has handed out since its seed, so
// its whole state is two numbers: a replay stores (seed, draws) and restore()
// brings the generator back to exactly that point.
#include <cstdint>
#include <random>

namespace qv {

class Random {
public:
    explicit Random(int32_t seed = 0) { setSeed(seed); }
    void setSeed(int32_t seed);
    int32_t seed() const { return seed_; }
    uint64_t draws() const { return draws_; }
    // The state after `draws` words from `seed`.
    void restore(int32_t seed, uint64_t draws);

    int rangeInt(int minInclusive, int maxInclusive);
    float rangeFloat(float min, float max);
    // Uniform in [0, 1].
    float value();

private:
    // The engine as the distributions see it, counting every word they take.
    struct Counted {
        using result_type = std::mt19937::result_type;
        static constexpr result_type min() { return std::mt19937::min(); }
        static constexpr result_type max() { return std::mt19937::max(); }
        result_type operator()() {
            ++owner->draws_;
            return owner->engine_();
        }
        Random* owner;
    };

    std::mt19937 engine_;
    int32_t seed_ = 0;
    uint64_t draws_ = 0;
};

} // namespace qv
