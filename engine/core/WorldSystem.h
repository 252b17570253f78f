#pragma once
// An engine module that takes part in the frame (physics, tweens, animation).
// A system is created on first use through World::system<T>() and lives as
// long as the world.
#include <string>
#include <vector>

namespace qv {

class World;

class WorldSystem {
public:
    virtual ~WorldSystem() = default;
    // One fixed step of scaled time (frame step 4).
    virtual void fixedStep(float /*dt*/) {}
    // A fixed step as the frame runs them: `last` for the frame's last one.
    // What only the frame's end needs may wait for that one.
    virtual void fixedStepOfFrame(float dt, bool /*last*/) { fixedStep(dt); }
    // After the waiting routines, with the frame's scaled delta (frame step 6).
    virtual void frameStep(float /*dt*/) {}
    // Lower runs first among systems in the same step.
    virtual int order() const { return 0; }
    // Appends a line for each thing wrong in the system's own bookkeeping
    // (World::validate asks every system; debug and sanitizer builds only).
    virtual void validate(std::vector<std::string>& /*problems*/) const {}
};

} // namespace qv
