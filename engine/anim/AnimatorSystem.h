#pragma once
// Steps every enabled Animator on an active object once per frame, in the
// order the animators were created, with the frame's scaled time.
//
// It runs after the tweens (order 20 against their 10): a trigger set by a
// tween's completion (a landing) is taken in the same frame, and the pose the
// animator writes is the one lateUpdate() and the renderer see.
//
// Animators tell the system when they are switched on or off; it then
// re-reads the world's list of animators before its next step, so an
// animator switched on during this step first plays in the next frame.
#include "engine/core/Ref.h"
#include "engine/core/WorldSystem.h"

#include <vector>

namespace qv {

class Animator;
class World;

class AnimatorSystem final : public WorldSystem {
public:
    static constexpr int kOrder = 20;

    explicit AnimatorSystem(World& world) : world_(&world) {}

    void frameStep(float dt) override;
    int order() const override { return kOrder; }

    void markDirty() { dirty_ = true; }
    // Animators stepped by the last frame step.
    size_t animatorCount() const { return animators_.size(); }

private:
    World* world_;
    std::vector<Ref<Animator>> animators_;
    bool dirty_ = true;
};

} // namespace qv
