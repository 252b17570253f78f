// Bullet's float functions (btSin, btPow, ... of its btScalar.h, routed here
// when cmake/Bullet.cmake compiles it): the engine's own, so that the physics
// steps to the same bits in every build.
#include "engine/math/Functions.h"

#include <cstdint>
#include <cstring>

extern "C" {

float qvBulletSin(float x) {
    return qv::math::sin(x);
}
float qvBulletCos(float x) {
    return qv::math::cos(x);
}
float qvBulletTan(float x) {
    return qv::math::tan(x);
}
float qvBulletAcos(float x) {
    return qv::math::acos(x);
}
float qvBulletAsin(float x) {
    return qv::math::asin(x);
}
float qvBulletAtan(float x) {
    return qv::math::atan(x);
}
float qvBulletAtan2(float y, float x) {
    return qv::math::atan2(y, x);
}
float qvBulletExp(float x) {
    return qv::math::exp(x);
}
float qvBulletLog(float x) {
    return qv::math::log(x);
}
float qvBulletPow(float x, float y) {
    // Every body's damping asks for the same two powers every step
    // ((1 - linear damping)^dt, then the angular one): this thread's last two
    // answers, kept by their arguments' bits, are the same answers without the work.
    struct Entry {
        uint64_t key = 0;
        float result = 1.0f; // pow(+0, +0)
    };
    thread_local Entry last[2];
    thread_local int next = 0;
    uint32_t bx, by;
    std::memcpy(&bx, &x, sizeof bx);
    std::memcpy(&by, &y, sizeof by);
    uint64_t key = (static_cast<uint64_t>(bx) << 32) | by;
    if (last[0].key == key) return last[0].result;
    if (last[1].key == key) return last[1].result;
    float r = qv::math::pow(x, y);
    last[next] = Entry{key, r};
    next ^= 1;
    return r;
}
float qvBulletFmod(float x, float y) {
    return qv::math::fmod(x, y);
}

} // extern "C"
