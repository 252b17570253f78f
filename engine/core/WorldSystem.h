#pragma once
// An engine module that takes part in the frame (physics, tweens, animation).
// A system is created on first use through World::system<T>() and lives as
// long as the world.
namespace qv {

class World;

class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // One fixed step of scaled time (frame step 4).
    virtual void fixedStep(float /*dt*/) {}
    // After the waiting routines, with the frame's scaled delta (frame step 6).
    virtual void frameStep(float /*dt*/) {}
    // Lower runs first among systems in the same step.
    virtual int order() const { return 0; }
};

} // namespace qv
