#include "engine/math/Math.h"

#include "engine/math/Functions.h"

#include <cmath>

namespace qv::math {
namespace {

// glm::angleAxis with the engine's own sin and cos.
Quat unitAngleAxis(float radians, Vec3 unitAxis) {
    float s = math::sin(radians * 0.5f);
    return Quat(math::cos(radians * 0.5f), unitAxis * s);
}

} // namespace

Quat angleAxis(float degrees, Vec3 axis) {
    float len = glm::length(axis);
    if (len <= 0.0f) return identity();
    return unitAngleAxis(degrees * kDeg2Rad, axis / len);
}

Quat euler(Vec3 d) {
    // angleAxis with the unit axes as they are: their length is exactly 1.
    return unitAngleAxis(d.y * kDeg2Rad, Vec3(0, 1, 0)) *
           unitAngleAxis(d.x * kDeg2Rad, Vec3(1, 0, 0)) *
           unitAngleAxis(d.z * kDeg2Rad, Vec3(0, 0, 1));
}

float wrapDegrees(float degrees) {
    float r = math::fmod(degrees, 360.0f);
    if (r < 0.0f) r += 360.0f;
    // fmod of a value just below zero can round up to exactly 360.
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

Vec3 toEuler(Quat q) {
    // For R = Ry * Rx * Rz: m12 = -sin x, m02 / m22 give y, m10 / m11 give z
    // (row, column). glm matrices are indexed [column][row].
    glm::mat3 m = glm::mat3_cast(glm::normalize(q));
    float m12 = m[2][1];
    float sx = -m12;
    sx = sx > 1.0f ? 1.0f : (sx < -1.0f ? -1.0f : sx);
    float x = math::asin(sx);
    float y, z;
    if (std::fabs(sx) < 0.99999f) {
        y = math::atan2(m[2][0], m[2][2]);
        z = math::atan2(m[0][1], m[1][1]);
    } else {
        // Gimbal lock: put the whole turn about the vertical into y.
        y = math::atan2(-m[0][2], m[0][0]);
        z = 0.0f;
    }
    return Vec3(wrapDegrees(x * kRad2Deg), wrapDegrees(y * kRad2Deg), wrapDegrees(z * kRad2Deg));
}

Quat lookRotation(Vec3 forward, Vec3 up) {
    float len = glm::length(forward);
    if (len <= 1e-12f) return identity();
    Vec3 f = forward / len;
    Vec3 r = glm::cross(up, f);
    if (glm::length(r) <= 1e-6f) {
        // Looking straight up or down: any right vector will do; keep +X.
        r = glm::cross(Vec3(0, 0, 1), f);
        if (glm::length(r) <= 1e-6f) r = Vec3(1, 0, 0);
    }
    r = glm::normalize(r);
    Vec3 u = glm::cross(f, r);
    glm::mat3 m(r, u, f); // columns: where +X, +Y, +Z go
    return glm::normalize(glm::quat_cast(m));
}

Quat slerp(Quat a, Quat b, float t) {
    // glm::slerp's formula with the engine's own acos and sin.
    float cosTheta = glm::dot(a, b);
    if (cosTheta < 0.0f) {
        b = -b;
        cosTheta = -cosTheta;
    }
    Quat q;
    if (cosTheta > 1.0f - glm::epsilon<float>()) {
        q = Quat(glm::mix(a.w, b.w, t), glm::mix(a.x, b.x, t), glm::mix(a.y, b.y, t),
                 glm::mix(a.z, b.z, t));
    } else {
        float angle = math::acos(cosTheta);
        q = (math::sin((1.0f - t) * angle) * a + math::sin(t * angle) * b) / math::sin(angle);
    }
    return glm::normalize(q);
}

bool isFinite(Vec3 v) {
    return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z);
}
bool isFinite(Quat q) {
    return std::isfinite(q.x) && std::isfinite(q.y) && std::isfinite(q.z) && std::isfinite(q.w);
}

} // namespace qv::math
