#pragma once
// A behaviour attached to a state of an animator controller. The controller
// holds a factory; every Animator that uses the controller makes its own
// instance for each state the behaviour is attached to, and keeps it as long
// as it keeps that controller.
//
// The animator calls onStateEnter from its frame step each time the state is
// entered: the default state when the animator starts (and again each time it
// is switched back on), and every transition into the state, a trigger back
// into the same state included. A hook may set triggers, switch the animator
// off or destroy objects; the animator stops its step for that frame if it
// was switched off.
namespace qv {

class Animator;
struct AnimatorStateInfo;

class StateMachineBehaviour {
public:
    StateMachineBehaviour() = default;
    StateMachineBehaviour(const StateMachineBehaviour&) = delete;
    StateMachineBehaviour& operator=(const StateMachineBehaviour&) = delete;
    virtual ~StateMachineBehaviour() = default;

    // `layer` is the index of the controller layer; controllers have one layer, 0.
    virtual void onStateEnter(Animator& /*animator*/, const AnimatorStateInfo& /*stateInfo*/,
                              int /*layer*/) {}
};

} // namespace qv
