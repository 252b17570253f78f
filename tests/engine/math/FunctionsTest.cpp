// The engine's own float functions: within 1 ulp of the exact result (the
// platform's double function, rounded to float) over their whole table, the
// values C names for the special cases, and the same bits as when the table
// was last checked (the web build must print these same hashes: float-table).
#include "crossbuild/FloatTable.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <limits>

namespace {

using float_table::bitsOf;

// Distance in representable floats; NaN against NaN is 0, NaN against a number far.
std::int64_t ulps(float a, float b) {
    if (std::isnan(a) || std::isnan(b)) return std::isnan(a) && std::isnan(b) ? 0 : 1 << 30;
    if (a == b) return 0;
    auto order = [](float f) {
        std::int64_t i = static_cast<std::int32_t>(bitsOf(f));
        return i < 0 ? std::int64_t{INT32_MIN} - i : i;
    };
    return std::llabs(order(a) - order(b));
}

bool inDomain(const float_table::Unary& f, float x) {
    float lo = f.lo == 0 ? -f.hi : f.lo;
    return std::isnan(x) || std::isinf(x) || (x >= lo && x <= f.hi);
}

TEST(FloatFunctions, WithinOneUlpOverTheirWholeDomain) {
    const std::vector<float> in = float_table::inputs();
    for (const auto& f : float_table::unaries()) {
        std::int64_t worst = 0;
        float worstAt = 0;
        int inexact = 0, checked = 0;
        for (float x : in) {
            // sin, cos, tan: the bound holds up to |x| = 1e6; beyond, only the bits agree.
            if (!inDomain(f, x) && f.lo == 0 && f.hi < 1e30f) continue;
            float want = static_cast<float>(f.platform(x));
            std::int64_t u = ulps(f.ours(x), want);
            ++checked;
            if (u) ++inexact;
            if (u > worst) {
                worst = u;
                worstAt = x;
            }
        }
        EXPECT_LE(worst, 1) << f.name << " is " << worst << " ulp off at " << worstAt;
        // Nearly always the nearest float: a miss is a case that is all but halfway.
        EXPECT_LE(inexact, checked / 1000) << f.name << ": " << inexact << " of " << checked;
    }
    const std::vector<float> grid = float_table::gridInputs();
    for (const auto& f : float_table::binaries()) {
        std::int64_t worst = 0;
        float worstA = 0, worstB = 0;
        for (float a : grid)
            for (float b : grid) {
                std::int64_t u = ulps(f.ours(a, b), static_cast<float>(f.platform(a, b)));
                if (u > worst) {
                    worst = u;
                    worstA = a;
                    worstB = b;
                }
            }
        EXPECT_LE(worst, 1) << f.name << "(" << worstA << ", " << worstB << ") is " << worst
                            << " ulp off";
    }
}

TEST(FloatFunctions, SpecialCasesAreCs) {
    using namespace qv;
    const float inf = std::numeric_limits<float>::infinity(),
                nan = std::numeric_limits<float>::quiet_NaN(), pi = 3.14159265f;
    struct Case {
        const char* what;
        float got, want;
    } cases[] = {
        {"sin(-0)", math::sin(-0.0f), -0.0f},
        {"sin(inf)", math::sin(inf), nan},
        {"cos(0)", math::cos(0.0f), 1.0f},
        {"tan(-0)", math::tan(-0.0f), -0.0f},
        {"asin(1)", math::asin(1.0f), pi / 2},
        {"asin(-0)", math::asin(-0.0f), -0.0f},
        {"asin(1.5)", math::asin(1.5f), nan},
        {"acos(1)", math::acos(1.0f), 0.0f},
        {"acos(-1)", math::acos(-1.0f), pi},
        {"atan(-inf)", math::atan(-inf), -pi / 2},
        {"atan2(0, -0)", math::atan2(0.0f, -0.0f), pi},
        {"atan2(-0, -0)", math::atan2(-0.0f, -0.0f), -pi},
        {"atan2(-0, 1)", math::atan2(-0.0f, 1.0f), -0.0f},
        {"atan2(1, 0)", math::atan2(1.0f, 0.0f), pi / 2},
        {"atan2(inf, -inf)", math::atan2(inf, -inf), 3 * pi / 4},
        {"atan2(nan, 1)", math::atan2(nan, 1.0f), nan},
        {"exp(-inf)", math::exp(-inf), 0.0f},
        {"exp(100)", math::exp(100.0f), inf},
        {"exp(0)", math::exp(0.0f), 1.0f},
        {"exp2(10)", math::exp2(10.0f), 1024.0f},
        {"log(0)", math::log(0.0f), -inf},
        {"log(-1)", math::log(-1.0f), nan},
        {"log(1)", math::log(1.0f), 0.0f},
        {"log2(1024)", math::log2(1024.0f), 10.0f},
        {"pow(nan, 0)", math::pow(nan, 0.0f), 1.0f},
        {"pow(1, nan)", math::pow(1.0f, nan), 1.0f},
        {"pow(-2, 3)", math::pow(-2.0f, 3.0f), -8.0f},
        {"pow(-8, 1/3)", math::pow(-8.0f, 1.0f / 3.0f), nan},
        {"pow(-0, -1)", math::pow(-0.0f, -1.0f), -inf},
        {"pow(0, -2)", math::pow(0.0f, -2.0f), inf},
        {"pow(-0, 3)", math::pow(-0.0f, 3.0f), -0.0f},
        {"pow(-1, inf)", math::pow(-1.0f, inf), 1.0f},
        {"pow(0.5, -inf)", math::pow(0.5f, -inf), inf},
        {"pow(2, -inf)", math::pow(2.0f, -inf), 0.0f},
        {"pow(-inf, -3)", math::pow(-inf, -3.0f), -0.0f},
        {"pow(-inf, 2)", math::pow(-inf, 2.0f), inf},
        {"pow(2, 0.5)", math::pow(2.0f, 0.5f), std::sqrt(2.0f)},
        {"fmod(7, -3)", math::fmod(7.0f, -3.0f), 1.0f},
    };
    for (const Case& c : cases) {
        if (std::isnan(c.want)) {
            EXPECT_TRUE(std::isnan(c.got)) << c.what << " = " << c.got;
            continue;
        }
        EXPECT_EQ(bitsOf(c.got), bitsOf(c.want)) << c.what << " = " << c.got << ", not " << c.want;
    }
}

TEST(FloatFunctions, GiveTheSameBitsAsWhenLastChecked) {
    // A change here means replays and ghosts recorded before no longer
    // reproduce: the format goes up with it.
    std::string h = float_table::hashes();
    std::printf("%s", h.c_str());
    EXPECT_EQ(h, R"(sin a8c624c604272d9f
cos 47461f94686ce9f3
tan f444f90e9424da54
asin d854d2c1308544ad
acos b5230f3bcb71d138
atan 5f96987e1cf70f0b
exp 39f0e661b4a5a0b2
exp2 818638b718bbc29c
log a3c08053c27fec0c
log2 a644b8d7c5799b2e
sqrt f903066ccef0d889
atan2 5b7410d59a0b1d91
pow 25d23aada78124ec
fmod 39c2d72754fca0ff
)") << h;
}

} // namespace
