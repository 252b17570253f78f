#pragma once
// One state of an animator controller: a clip played at a speed, and the
// behaviours every animator makes for it. Built through AnimatorController.
#include "engine/anim/AnimationClip.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class StateMachineBehaviour;

struct AnimatorState {
    using BehaviourFactory = std::function<std::shared_ptr<StateMachineBehaviour>()>;

    std::string name;
    int nameHash = 0;
    AnimationClip clip;
    // Seconds of clip per second of animator time, times the float parameter
    // `speedParameter` when there is one. The product is kept at 0 or more:
    // states do not play backwards.
    float speed = 1.0f;
    std::string speedParameter;
    int speedParameterIndex = -1; // in AnimatorController::floats(); -1 without one
    std::vector<BehaviourFactory> behaviours;
};

} // namespace qv
