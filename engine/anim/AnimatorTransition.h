#pragma once
// A way from one state to another: on a trigger (from one state, or from
// whichever state is playing), or when the state's clip reaches its exit time.
// Built through AnimatorController.
namespace qv {

struct AnimatorTransition {
    int from = -1;          // state index; -1: from any state
    int to = 0;             // state index
    int trigger = -1;       // index in AnimatorController::triggers(); -1: at exit time
    float exitTime = 1.0f;  // normalized time of `from` at which an exit-time transition fires
    float duration = 0.15f; // cross-fade from the pose at the transition to the new state, seconds
};

} // namespace qv
