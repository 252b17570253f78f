#pragma once
// Sits on states of an animator controller and tells listeners each time its
// state is entered. The player hangs one action on it per jump; listeners are
// never removed, so they pile up in the order they were added.
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/anim/StateMachineBehaviour.h"

#include <functional>
#include <vector>

class StateMachineCtrl : public qv::StateMachineBehaviour {
public:
    std::vector<std::function<void()>> OnStateEnterListener;
    std::vector<std::function<void(const qv::AnimatorStateInfo&)>> OnStateEnterWithStateListener;

    void onStateEnter(qv::Animator& animator, const qv::AnimatorStateInfo& stateInfo,
                      int layer) override;

    // Adds a listener; earlier ones stay and run first.
    void SetStateEnterEvent(std::function<void()> action);
    void SetStateEnterEventWithState(std::function<void(const qv::AnimatorStateInfo&)> action);
};
