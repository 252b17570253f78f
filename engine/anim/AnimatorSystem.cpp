/*
 * Evaluates a cached list of enabled animators, rebuilt from the world only after something marks
 * it dirty.
 */
#include "engine/anim/AnimatorSystem.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"

namespace qv {

void AnimatorSystem::frameStep(float dt) {
    if (dirty_) {
        dirty_ = false;
        animators_.clear();
        // The world lists components in creation order.
        for (Animator* a : world_->findObjectsOfType<Animator>())
            if (a->enabled()) animators_.emplace_back(a);
    }
    // The negated test also turns away NaN; the rebuild above still happens in a paused frame.
    if (!(dt > 0.0f)) return;
    for (size_t i = 0; i < animators_.size(); ++i) {
        Animator* a = animators_[i].get();
        if (a && !a->destroyRequested() && a->isActiveAndEnabled()) a->evaluate(dt);
    }
}

} // namespace qv
