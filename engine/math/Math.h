#pragma once
// Vectors, quaternions and the Euler-angle convention the game's formulas use.
//
// World: +Y up, +Z forward, +X right. Euler angles are degrees, applied Z first,
// then X, then Y (q = Ry * Rx * Rz); read back, each angle lies in [0, 360).
#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>

namespace qv {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

// Radians to degrees, the factor the game's own formulas are written with.
inline constexpr float kRad2Deg = 57.29578f;
inline constexpr float kDeg2Rad = 1.0f / 57.29578f;

struct Color {
    float r = 0, g = 0, b = 0, a = 1;
    friend bool operator==(const Color&, const Color&) = default;
};

namespace math {

inline Quat identity() {
    return Quat(1, 0, 0, 0);
}

// Rotation of `degrees` about `axis` (need not be normalised).
Quat angleAxis(float degrees, Vec3 axis);

// Euler angles (degrees) to rotation: Z first, then X, then Y.
Quat euler(Vec3 degrees);
inline Quat euler(float x, float y, float z) {
    return euler(Vec3(x, y, z));
}

// Rotation to Euler angles (degrees), each in [0, 360).
Vec3 toEuler(Quat q);

// Rotation that points +Z along `forward`, keeping `up` as up where it can.
Quat lookRotation(Vec3 forward, Vec3 up = Vec3(0, 1, 0));

// Wraps an angle in degrees into [0, 360).
float wrapDegrees(float degrees);

// Straight-line distance, the single-precision way the game measures spans.
inline float distance(Vec3 a, Vec3 b) {
    return glm::length(a - b);
}

inline float lerp(float a, float b, float t) {
    return a + (b - a) * t;
}
inline Vec3 lerp(Vec3 a, Vec3 b, float t) {
    return a + (b - a) * t;
}

// The matrix that scales by `scale` and then moves to `position` (no turn).
inline Mat4 translateScale(Vec3 position, Vec3 scale = Vec3(1)) {
    Mat4 m(1.0f);
    m[0][0] = scale.x;
    m[1][1] = scale.y;
    m[2][2] = scale.z;
    m[3] = Vec4(position, 1.0f);
    return m;
}

// Shortest-way spherical interpolation.
Quat slerp(Quat a, Quat b, float t);

bool isFinite(Vec3 v);
bool isFinite(Quat q);

} // namespace math
} // namespace qv
