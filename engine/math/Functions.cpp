#include "engine/math/Functions.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

// Every function works on doubles and rounds once to float at the end: the
// series below are cut where their remainder is far below a float's last bit,
// so the double's own rounding never shows. Nothing here calls the platform's
// libm except for exact operations (floor, sqrt, fmod), which IEEE fixes.
namespace qv::math {
namespace {

constexpr double kPi = 3.14159265358979311600e+00;
constexpr double kHalfPi = 1.57079632679489655800e+00;
constexpr double kTwoOverPi = 6.36619772367581382433e-01;
// pi/2 in three parts, the first two with 33 bits, so that k * part is exact
// for |k| < 2^20.
constexpr double kHalfPi1 = 1.57079632673412561417e+00;
constexpr double kHalfPi2 = 6.07710050630396597660e-11;
constexpr double kHalfPi3 = 2.02226624879595063154e-21;
// ln 2 with trailing zero bits (k * kLn2Hi is exact for |k| < 2^11) and the rest.
constexpr double kLn2 = 6.93147180559945286227e-01;
constexpr double kLn2Hi = 6.93147180369123816490e-01;
constexpr double kLn2Lo = 1.90821492927058770002e-10;
constexpr double kLog2e = 1.44269504088896338700e+00;
constexpr double kSqrt2 = 1.41421356237309514547e+00;
constexpr float kNaN = std::numeric_limits<float>::quiet_NaN();
constexpr float kInf = std::numeric_limits<float>::infinity();

uint64_t bitsOf(double d) {
    uint64_t u;
    std::memcpy(&u, &d, sizeof u);
    return u;
}
double fromBits(uint64_t u) {
    double d;
    std::memcpy(&d, &u, sizeof d);
    return d;
}
bool isNaN(float x) {
    return x != x;
}
bool isInf(float x) {
    return x == kInf || x == -kInf;
}

// sin and cos on |r| <= pi/4 (Taylor; the first term left out is below 2^-45).
double sinKernel(double r) {
    double z = r * r;
    double p = -1.0 / 1307674368000.0;
    p = p * z + 1.0 / 6227020800.0;
    p = p * z - 1.0 / 39916800.0;
    p = p * z + 1.0 / 362880.0;
    p = p * z - 1.0 / 5040.0;
    p = p * z + 1.0 / 120.0;
    p = p * z - 1.0 / 6.0;
    return r + r * z * p;
}
double cosKernel(double r) {
    double z = r * r;
    double p = 1.0 / 20922789888000.0;
    p = p * z - 1.0 / 87178291200.0;
    p = p * z + 1.0 / 479001600.0;
    p = p * z - 1.0 / 3628800.0;
    p = p * z + 1.0 / 40320.0;
    p = p * z - 1.0 / 720.0;
    p = p * z + 1.0 / 24.0;
    return 1.0 - 0.5 * z + z * z * p;
}

// x = k * pi/2 + r with |r| <= ~pi/4; returns r and k mod 4.
double reduce(double x, int& quadrant) {
    constexpr double kQuarterPi = 7.85398163397448278999e-01;
    if (x <= kQuarterPi && x >= -kQuarterPi) {
        quadrant = 0;
        return x;
    }
    double k = std::floor(x * kTwoOverPi + 0.5);
    double r = x - k * kHalfPi1;
    r -= k * kHalfPi2;
    r -= k * kHalfPi3;
    if (k < 4611686018427387904.0 && k > -4611686018427387904.0) { // |k| < 2^62
        quadrant = static_cast<int>(static_cast<std::int64_t>(k) & 3);
    } else {
        // Every double this large is a multiple of 4.
        quadrant = 0;
    }
    return r;
}

// atan on a >= 0 (a may be infinite).
double atanPositive(double a) {
    bool inverted = a > 1.0;
    if (inverted) a = 1.0 / a;
    // atan(a) = 2 atan(a / (1 + sqrt(1 + a^2))), twice: a <= tan(pi/16).
    a = a / (1.0 + std::sqrt(1.0 + a * a));
    a = a / (1.0 + std::sqrt(1.0 + a * a));
    double z = a * a;
    double p = -1.0 / 19.0;
    p = p * z + 1.0 / 17.0;
    p = p * z - 1.0 / 15.0;
    p = p * z + 1.0 / 13.0;
    p = p * z - 1.0 / 11.0;
    p = p * z + 1.0 / 9.0;
    p = p * z - 1.0 / 7.0;
    p = p * z + 1.0 / 5.0;
    p = p * z - 1.0 / 3.0;
    double t = 4.0 * (a + a * z * p);
    return inverted ? kHalfPi - t : t;
}

// atan2 of two finite-or-infinite doubles that are not both zero or NaN.
double atan2Double(double y, double x) {
    double ay = y < 0 ? -y : y, ax = x < 0 ? -x : x;
    double t;
    if (ax == 0.0)
        t = kHalfPi;
    else if (std::isinf(ay) && std::isinf(ax))
        t = kHalfPi * 0.5;
    else
        t = atanPositive(ay / ax);
    if (x < 0.0 || (x == 0.0 && std::signbit(x))) t = kPi - t;
    return std::signbit(y) ? -t : t;
}

// e^x for |x| <= 746 (beyond, the caller has answered already).
double expDouble(double x) {
    double k = std::floor(x * kLog2e + 0.5);
    double r = (x - k * kLn2Hi) - k * kLn2Lo;
    // |r| <= ln2 / 2; the first term left out is below 2^-46 of the result.
    double p = 1.0 / 479001600.0;
    p = p * r + 1.0 / 39916800.0;
    p = p * r + 1.0 / 3628800.0;
    p = p * r + 1.0 / 362880.0;
    p = p * r + 1.0 / 40320.0;
    p = p * r + 1.0 / 5040.0;
    p = p * r + 1.0 / 720.0;
    p = p * r + 1.0 / 120.0;
    p = p * r + 1.0 / 24.0;
    p = p * r + 1.0 / 6.0;
    p = p * r + 0.5;
    p = 1.0 + r + r * r * p;
    // 2^k in two steps, so that neither factor leaves the double range.
    int ki = static_cast<int>(k);
    int k1 = ki / 2, k2 = ki - k1;
    return p * fromBits(static_cast<uint64_t>(k1 + 1023) << 52) *
           fromBits(static_cast<uint64_t>(k2 + 1023) << 52);
}

// ln x for a finite x > 0.
double logDouble(double x) {
    uint64_t u = bitsOf(x);
    int e = static_cast<int>((u >> 52) & 0x7ff);
    if (e == 0) { // subnormal: scale up by 2^54
        x *= 18014398509481984.0;
        u = bitsOf(x);
        e = static_cast<int>((u >> 52) & 0x7ff) - 54;
    }
    e -= 1023;
    double m = fromBits((u & 0x000fffffffffffffull) | 0x3ff0000000000000ull); // [1, 2)
    if (m > kSqrt2) {
        m *= 0.5;
        ++e;
    }
    // ln m = 2 atanh(f), f = (m - 1) / (m + 1), |f| <= 0.1716.
    double f = (m - 1.0) / (m + 1.0);
    double z = f * f;
    double p = 1.0 / 21.0;
    p = p * z + 1.0 / 19.0;
    p = p * z + 1.0 / 17.0;
    p = p * z + 1.0 / 15.0;
    p = p * z + 1.0 / 13.0;
    p = p * z + 1.0 / 11.0;
    p = p * z + 1.0 / 9.0;
    p = p * z + 1.0 / 7.0;
    p = p * z + 1.0 / 5.0;
    p = p * z + 1.0 / 3.0;
    double lnM = 2.0 * (f + f * z * p);
    return e * kLn2Hi + (lnM + e * kLn2Lo);
}

bool isInteger(float y) {
    return std::floor(y) == y;
}
// y is an odd integer (every float of 2^24 or more is even).
bool isOddInteger(float y) {
    if (!isInteger(y) || std::fabs(y) >= 16777216.0f) return false;
    return (static_cast<int64_t>(y) & 1) != 0;
}

} // namespace

float sin(float x) {
    if (isNaN(x) || isInf(x)) return kNaN;
    if (x == 0.0f) return x; // keeps the sign of zero
    int q;
    double r = reduce(x, q);
    double v = (q & 1) ? cosKernel(r) : sinKernel(r);
    return static_cast<float>(q >= 2 ? -v : v);
}

float cos(float x) {
    if (isNaN(x) || isInf(x)) return kNaN;
    int q;
    double r = reduce(x, q);
    double v = (q & 1) ? sinKernel(r) : cosKernel(r);
    return static_cast<float>((q == 1 || q == 2) ? -v : v);
}

float tan(float x) {
    if (isNaN(x) || isInf(x)) return kNaN;
    if (x == 0.0f) return x; // keeps the sign of zero
    int q;
    double r = reduce(x, q);
    double s = sinKernel(r), c = cosKernel(r);
    return static_cast<float>((q & 1) ? -c / s : s / c);
}

float atan(float x) {
    if (isNaN(x)) return x;
    double t = atanPositive(std::fabs(static_cast<double>(x)));
    return static_cast<float>(std::signbit(x) ? -t : t);
}

float atan2(float y, float x) {
    if (isNaN(x) || isNaN(y)) return kNaN;
    if (y == 0.0f) {
        // +-0 towards +x, +-pi towards -x (the sign of zero counts).
        if (x > 0.0f || (x == 0.0f && !std::signbit(x))) return y;
        return std::signbit(y) ? -static_cast<float>(kPi) : static_cast<float>(kPi);
    }
    return static_cast<float>(atan2Double(y, x));
}

float asin(float x) {
    if (isNaN(x) || x > 1.0f || x < -1.0f) return kNaN;
    if (x == 0.0f) return x;
    double d = x;
    return static_cast<float>(atan2Double(d, std::sqrt((1.0 - d) * (1.0 + d))));
}

float acos(float x) {
    if (isNaN(x) || x > 1.0f || x < -1.0f) return kNaN;
    double d = x;
    double s = std::sqrt((1.0 - d) * (1.0 + d));
    if (s == 0.0) return d > 0 ? 0.0f : static_cast<float>(kPi);
    return static_cast<float>(atan2Double(s, d));
}

float exp(float x) {
    if (isNaN(x)) return x;
    if (x > 89.0f) return kInf;
    if (x < -104.0f) return 0.0f;
    return static_cast<float>(expDouble(x));
}

float log(float x) {
    if (isNaN(x) || x < 0.0f) return kNaN;
    if (x == 0.0f) return -kInf;
    if (isInf(x)) return x;
    return static_cast<float>(logDouble(x));
}

float pow(float x, float y) {
    // The cases C's pow names, in its order.
    if (y == 0.0f || x == 1.0f) return 1.0f;
    if (isNaN(x) || isNaN(y)) return kNaN;
    if (x == 0.0f) {
        bool odd = isOddInteger(y);
        if (y < 0.0f) return odd ? (std::signbit(x) ? -kInf : kInf) : kInf;
        return odd ? x : 0.0f;
    }
    if (isInf(y)) {
        float ax = std::fabs(x);
        if (ax == 1.0f) return 1.0f;
        return (ax < 1.0f) == (y < 0.0f) ? kInf : 0.0f;
    }
    if (isInf(x)) {
        bool negOdd = x < 0.0f && isOddInteger(y);
        if (y < 0.0f) return negOdd ? -0.0f : 0.0f;
        return negOdd ? -kInf : kInf;
    }
    bool negate = false;
    if (x < 0.0f) {
        if (!isInteger(y)) return kNaN;
        negate = isOddInteger(y);
    }
    double l = static_cast<double>(y) * logDouble(std::fabs(static_cast<double>(x)));
    double v;
    if (l > 89.0)
        v = std::numeric_limits<double>::infinity();
    else if (l < -104.0)
        v = 0.0;
    else
        v = expDouble(l);
    return static_cast<float>(negate ? -v : v);
}

float exp2(float x) {
    if (isNaN(x)) return x;
    if (x > 129.0f) return kInf;
    if (x < -150.0f) return 0.0f;
    return static_cast<float>(expDouble(static_cast<double>(x) * kLn2));
}

float log2(float x) {
    if (isNaN(x) || x < 0.0f) return kNaN;
    if (x == 0.0f) return -kInf;
    if (isInf(x)) return x;
    return static_cast<float>(logDouble(x) * kLog2e);
}

float sqrt(float x) {
    return std::sqrt(x);
}

float fmod(float x, float y) {
    return std::fmod(x, y);
}

} // namespace qv::math
