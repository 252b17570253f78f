#pragma once
// The engine's float functions over a fixed table of inputs: every function
// over its whole domain (an even spread of float bit patterns, both signs)
// and densely over the angles and factors the game uses, with the values C
// names separately (zeros, infinities, NaN, the ends of the domains). Shared
// by the unit test (accuracy against the platform's own functions) and by
// float-table, which prints a hash of every result so that two builds can be
// compared bit for bit (scripts/cross-build-test.sh).
#include "engine/math/Functions.h"

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

namespace float_table {

struct Unary {
    const char* name;
    float (*ours)(float);
    double (*platform)(double); // the platform's double function: rounded to float, the reference
    float lo, hi;               // the domain the table spreads over ([-hi, hi] for odd functions)
};
struct Binary {
    const char* name;
    float (*ours)(float, float);
    double (*platform)(double, double);
};

inline std::uint32_t bitsOf(float f) {
    std::uint32_t u;
    std::memcpy(&u, &f, sizeof u);
    return u;
}
inline float fromBits(std::uint32_t u) {
    float f;
    std::memcpy(&f, &u, sizeof f);
    return f;
}

// Every 4099th float from 0 to the largest finite one, each with both signs,
// and 20001 even steps over [-8, 8], plus the special values.
inline std::vector<float> inputs() {
    std::vector<float> v;
    for (std::uint64_t u = 0; u < 0x7f800000u; u += 4099) {
        v.push_back(fromBits(static_cast<std::uint32_t>(u)));
        v.push_back(-fromBits(static_cast<std::uint32_t>(u)));
    }
    for (int i = 0; i <= 20000; ++i)
        v.push_back(-8.0f + 16.0f * static_cast<float>(i) / 20000.0f);
    const float inf = std::numeric_limits<float>::infinity();
    for (float s : {0.0f, -0.0f, 1.0f, -1.0f, 0.5f, -0.5f, 2.0f, -2.0f, 3.0f, -3.0f, inf, -inf,
                    std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::min(),
                    std::numeric_limits<float>::denorm_min(), std::numeric_limits<float>::max()})
        v.push_back(s);
    return v;
}

// A smaller grid for the two-argument functions: 1201 x 1201 pairs.
inline std::vector<float> gridInputs() {
    std::vector<float> v;
    for (std::uint64_t u = 0; u < 0x7f800000u; u += 0x7f800000u / 400) {
        v.push_back(fromBits(static_cast<std::uint32_t>(u)));
        v.push_back(-fromBits(static_cast<std::uint32_t>(u)));
    }
    for (int i = 0; i <= 400; ++i)
        v.push_back(-4.0f + 8.0f * static_cast<float>(i) / 400.0f);
    return v;
}

inline const std::vector<Unary>& unaries() {
    using namespace qv;
    const float big = std::numeric_limits<float>::max();
    static const std::vector<Unary> u = {
        {"sin", math::sin, [](double x) { return std::sin(x); }, 0, 1e6f},
        {"cos", math::cos, [](double x) { return std::cos(x); }, 0, 1e6f},
        {"tan", math::tan, [](double x) { return std::tan(x); }, 0, 1e6f},
        {"asin", math::asin, [](double x) { return std::asin(x); }, -1, 1},
        {"acos", math::acos, [](double x) { return std::acos(x); }, -1, 1},
        {"atan", math::atan, [](double x) { return std::atan(x); }, -big, big},
        {"exp", math::exp, [](double x) { return std::exp(x); }, -big, big},
        {"exp2", math::exp2, [](double x) { return std::exp2(x); }, -big, big},
        {"log", math::log, [](double x) { return std::log(x); }, 0, big},
        {"log2", math::log2, [](double x) { return std::log2(x); }, 0, big},
        {"sqrt", math::sqrt, [](double x) { return std::sqrt(x); }, 0, big},
    };
    return u;
}

inline const std::vector<Binary>& binaries() {
    using namespace qv;
    static const std::vector<Binary> b = {
        {"atan2", math::atan2, [](double y, double x) { return std::atan2(y, x); }},
        {"pow", math::pow, [](double x, double y) { return std::pow(x, y); }},
        {"fmod", math::fmod, [](double x, double y) { return std::fmod(x, y); }},
    };
    return b;
}

// FNV-1a over the bits of every result (every NaN counts as one).
struct Hash {
    std::uint64_t h = 1469598103934665603ull;
    void add(float f) {
        std::uint32_t u = f != f ? 0x7fc00000u : bitsOf(f);
        for (int i = 0; i < 4; ++i) {
            h ^= (u >> (8 * i)) & 0xff;
            h *= 1099511628211ull;
        }
    }
};

// One line per function, "<name> <16 hex digits>", over every input of the table.
inline std::string hashes() {
    std::string out;
    char line[64];
    const std::vector<float> in = inputs(), grid = gridInputs();
    for (const Unary& f : unaries()) {
        Hash h;
        for (float x : in)
            h.add(f.ours(x));
        std::snprintf(line, sizeof line, "%s %016llx\n", f.name,
                      static_cast<unsigned long long>(h.h));
        out += line;
    }
    for (const Binary& f : binaries()) {
        Hash h;
        for (float a : grid)
            for (float b : grid)
                h.add(f.ours(a, b));
        std::snprintf(line, sizeof line, "%s %016llx\n", f.name,
                      static_cast<unsigned long long>(h.h));
        out += line;
    }
    return out;
}

} // namespace float_table
