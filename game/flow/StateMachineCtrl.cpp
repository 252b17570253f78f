/*
 * Passes each entry into an animator state on to the stored callbacks, the plain ones first and
 * then those that take the state info, before the base class.
 */
#include "game/flow/StateMachineCtrl.h"

void StateMachineCtrl::onStateEnter(qv::Animator& animator, const qv::AnimatorStateInfo& stateInfo,
                                    int layer) {
    // A listener may add listeners (the next jump); they first run on the next entry.
    auto plain = OnStateEnterListener;
    // Looping over the member itself would break when a callback's push_back reallocates the
    // vector.
    for (auto& action : plain)
        if (action) action();
    auto withState = OnStateEnterWithStateListener;
    for (auto& action : withState)
        if (action) action(stateInfo);
    qv::StateMachineBehaviour::onStateEnter(animator, stateInfo, layer);
}

void StateMachineCtrl::SetStateEnterEvent(std::function<void()> action) {
    OnStateEnterListener.push_back(std::move(action));
}

void StateMachineCtrl::SetStateEnterEventWithState(
    std::function<void(const qv::AnimatorStateInfo&)> action) {
    OnStateEnterWithStateListener.push_back(std::move(action));
}
