#pragma once
// How Rigidbody::addForce and the torque calls read their vector.
namespace qv {

enum class ForceMode {
    Force,          // newtons, spread over the next physics step (uses mass)
    Acceleration,   // m/s², spread over the next physics step (ignores mass)
    Impulse,        // N·s, at the start of the next physics step (uses mass)
    VelocityChange, // m/s, at the start of the next physics step (ignores mass)
};

} // namespace qv
