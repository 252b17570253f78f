#pragma once
// An animator controller: the states, parameters and transitions that any
// number of animators share. It is plain data, built in code before it is
// handed out:
//
//   auto c = std::make_shared<AnimatorController>("figure");
//   c->addState("Run", runClip)
//       .addState("Walk", walkClip, 1.0f, "Speed")  // speed 1 x the float "Speed"
//       .addState("Jump001", jumpClip)
//       .addAnyStateTransition("Jump001", "Jump001")  // on the trigger "Jump001"
//       .addTransition("Jump001", "Run", "reset", 0.2f)
//       .addExitTransition("Jump001", "Run")          // when the jump clip ends
//       .addBehaviour<MyBehaviour>("Run");
//   animator.setController(c);
//
// The first state added is the default unless setDefaultState says otherwise.
// Triggers named in transitions and floats named as speed parameters exist
// without being declared; addTrigger/addFloat declare others. A speed
// parameter that was not declared starts at 1, so its state plays at its own
// speed until the parameter is set.
//
// Building mistakes (a transition to a state that does not exist, a second
// state of the same name...) leave the controller unchanged except for a line
// in problems(); every animator given the controller writes those lines to
// the log as errors.
#include "engine/anim/AnimationClip.h"
#include "engine/anim/AnimatorState.h"
#include "engine/anim/AnimatorTransition.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class AnimatorController {
public:
    static constexpr float kDefaultFade = 0.15f;

    struct FloatParameter {
        std::string name;
        float defaultValue = 0.0f;
    };

    explicit AnimatorController(std::string name = {}) : name_(std::move(name)) {}

    const std::string& name() const { return name_; }

    // ---- Building
    AnimatorController& addState(std::string name, AnimationClip clip, float speed = 1.0f,
                                 std::string speedParameter = {});
    AnimatorController& setDefaultState(const std::string& state);
    AnimatorController& addFloat(std::string name, float defaultValue = 0.0f);
    AnimatorController& addTrigger(std::string name);
    AnimatorController& addTransition(const std::string& from, const std::string& to,
                                      const std::string& trigger, float fade = kDefaultFade);
    AnimatorController& addAnyStateTransition(const std::string& to, const std::string& trigger,
                                              float fade = kDefaultFade);
    AnimatorController& addExitTransition(const std::string& from, const std::string& to,
                                          float exitTime = 1.0f, float fade = kDefaultFade);
    AnimatorController& addBehaviour(const std::string& state,
                                     AnimatorState::BehaviourFactory make);
    template <class T> AnimatorController& addBehaviour(const std::string& state) {
        return addBehaviour(state, [] { return std::make_shared<T>(); });
    }

    // ---- Reading
    int stateCount() const { return static_cast<int>(states_.size()); }
    const AnimatorState& state(int i) const { return states_.at(static_cast<size_t>(i)); }
    int findState(std::string_view name) const;
    int defaultState() const { return defaultState_; }

    const std::vector<AnimatorTransition>& transitions() const { return transitions_; }
    // Indices into transitions(), in the order they were added.
    const std::vector<int>& anyStateTransitions() const { return anyState_; }
    const std::vector<int>& transitionsFrom(int state) const {
        return fromState_.at(static_cast<size_t>(state));
    }

    const std::vector<FloatParameter>& floats() const { return floats_; }
    const std::vector<std::string>& triggers() const { return triggers_; }
    int findFloat(std::string_view name) const;
    int findTrigger(std::string_view name) const;

    const std::vector<std::string>& problems() const { return problems_; }
    // Grows with every change; an animator that sees it move re-reads the controller.
    uint64_t revision() const { return revision_; }

private:
    int stateOrProblem(const std::string& name, const char* what);
    int triggerIndex(const std::string& name);
    bool fadeOk(float fade, const std::string& what);
    void addTransitionRecord(const AnimatorTransition& t);

    std::string name_;
    std::vector<AnimatorState> states_;
    int defaultState_ = -1;
    std::vector<AnimatorTransition> transitions_;
    std::vector<int> anyState_;
    std::vector<std::vector<int>> fromState_;
    std::vector<FloatParameter> floats_;
    std::vector<std::string> triggers_;
    std::vector<std::string> problems_;
    uint64_t revision_ = 0;
};

} // namespace qv
