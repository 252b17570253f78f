#pragma once
// The float functions of everything that changes the game's state: the game,
// the engine, the chain solver and the figures' physics (Bullet's own calls
// come here too, see engine/physics/BulletMath.cpp).
//
// A platform's libm rounds as it likes, and a Linux build and a browser build
// do not round alike, so a replay recorded on one would not reproduce on the
// other. These are written with nothing but +, -, *, / and square roots on
// doubles (which every IEEE platform rounds the same way), with contraction
// off (-ffp-contract=off): the same input gives the same bits on every build.
// Each is within 1 ulp of the exact result over the whole float range
// (sin, cos and tan: |x| up to 1e6; beyond that they stay the same on every
// build but the error grows with |x|), and almost always exactly rounded.
//
// Drawing alone (meshes, particles, the look of a camera shake) may keep the
// platform's <cmath>; it says so where it does.
namespace qv::math {

float sin(float x);
float cos(float x);
float tan(float x);
float asin(float x);
float acos(float x);
float atan(float x);
float atan2(float y, float x);
float exp(float x);
float log(float x);
float pow(float x, float y);
float exp2(float x);
float log2(float x);
// Both are exact on every IEEE platform; here so that one header serves.
float sqrt(float x);
float fmod(float x, float y);

} // namespace qv::math
