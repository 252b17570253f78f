/*
 * Builds the tables an Animator plays from: states, float parameters, triggers and transitions,
 * added by chained calls. Names are resolved to indices during the call, so a state must be added
 * before a transition, behaviour or default refers to it. A refused call adds a message to
 * problems_ and leaves the tables as they were; Animator::setController() logs those messages.
 * Changes to the tables move revision_, by which Animator::evaluate() notices that its own copies
 * are out of date and starts over.
 */
#include "engine/anim/AnimatorController.h"

#include "engine/anim/Animator.h"

#include <fmt/format.h>

#include <cmath>

namespace qv {

AnimatorController& AnimatorController::addState(std::string name, AnimationClip clip, float speed,
                                                 std::string speedParameter) {
    if (name.empty()) {
        problems_.push_back(fmt::format("controller '{}': a state without a name", name_));
        return *this;
    }
    // The first state of a name stays; transitions find states by name, so a second one could not
    // be reached.
    if (findState(name) >= 0) {
        problems_.push_back(fmt::format("controller '{}': a second state named '{}'", name_, name));
        return *this;
    }
    // A negative speed is accepted here, but Animator::speedOf() limits the played speed to 0 or
    // more.
    if (!std::isfinite(speed)) {
        problems_.push_back(
            fmt::format("controller '{}': state '{}' has speed {}", name_, name, speed));
        return *this;
    }
    // Problems in the clip are passed on, yet the state is still added with the keys the clip
    // accepted.
    for (const std::string& p : clip.problems())
        problems_.push_back(p);

    AnimatorState s;
    s.name = std::move(name);
    // Hashes s.name, because `name` has just been moved from.
    s.nameHash = Animator::stringToHash(s.name);
    s.clip = std::move(clip);
    s.speed = speed;
    if (!speedParameter.empty()) {
        int i = findFloat(speedParameter);
        if (i < 0) {
            // An unknown speed parameter is created with 1, so the state plays at its own speed
            // until someone sets the float. A later addFloat() can still change that default.
            floats_.push_back({speedParameter, 1.0f});
            i = static_cast<int>(floats_.size()) - 1;
        }
        s.speedParameterIndex = i;
    }
    s.speedParameter = std::move(speedParameter);
    states_.push_back(std::move(s));
    // fromState_ runs parallel to states_ and must grow with it; addTransitionRecord() indexes it
    // by state.
    fromState_.emplace_back();
    // The first state added is the default until setDefaultState() names another.
    if (defaultState_ < 0) defaultState_ = 0;
    ++revision_;
    return *this;
}

AnimatorController& AnimatorController::setDefaultState(const std::string& state) {
    int i = stateOrProblem(state, "default state");
    if (i >= 0) {
        // An unknown name leaves the earlier default in place.
        defaultState_ = i;
        ++revision_;
    }
    return *this;
}

AnimatorController& AnimatorController::addFloat(std::string name, float defaultValue) {
    if (name.empty() || !std::isfinite(defaultValue)) {
        problems_.push_back(
            fmt::format("controller '{}': float '{}' = {} refused", name_, name, defaultValue));
        return *this;
    }
    int i = findFloat(name);
    // Adding a known name replaces only its default value. The index stays, so every
    // speedParameterIndex that points to it remains right.
    if (i >= 0)
        floats_[static_cast<size_t>(i)].defaultValue = defaultValue;
    else
        floats_.push_back({std::move(name), defaultValue});
    ++revision_;
    return *this;
}

AnimatorController& AnimatorController::addTrigger(std::string name) {
    if (name.empty()) {
        problems_.push_back(fmt::format("controller '{}': a trigger without a name", name_));
        return *this;
    }
    triggerIndex(name);
    return *this;
}

// Finds or creates, so transitions need no addTrigger() before them. A known name does not move
// revision_, and animators in use carry on.
int AnimatorController::triggerIndex(const std::string& name) {
    int i = findTrigger(name);
    if (i >= 0) return i;
    triggers_.push_back(name);
    ++revision_;
    return static_cast<int>(triggers_.size()) - 1;
}

// `what` opens the complaint, as in "default state names 'Run', which is not a state".
int AnimatorController::stateOrProblem(const std::string& name, const char* what) {
    int i = findState(name);
    if (i < 0)
        problems_.push_back(
            fmt::format("controller '{}': {} names '{}', which is not a state", name_, what, name));
    return i;
}

bool AnimatorController::fadeOk(float fade, const std::string& what) {
    // isfinite() is needed beside the comparison, since infinity would pass as 0 or more.
    if (std::isfinite(fade) && fade >= 0.0f) return true;
    problems_.push_back(fmt::format("controller '{}': {} has cross-fade {} (must be 0 or more)",
                                    name_, what, fade));
    return false;
}

// Files the transition under its source state, or under any state when `from` is negative. The
// lists keep the order of adding, which is the order in which the animator tries them.
void AnimatorController::addTransitionRecord(const AnimatorTransition& t) {
    transitions_.push_back(t);
    int index = static_cast<int>(transitions_.size()) - 1;
    if (t.from < 0)
        anyState_.push_back(index);
    else
        fromState_[static_cast<size_t>(t.from)].push_back(index);
    ++revision_;
}

AnimatorController& AnimatorController::addTransition(const std::string& from,
                                                      const std::string& to,
                                                      const std::string& trigger, float fade) {
    std::string what = fmt::format("transition {} -> {} on '{}'", from, to, trigger);
    // Both names and the trigger are checked before returning, so one call can report several
    // mistakes. The fade is checked only when those are right.
    int a = stateOrProblem(from, "a transition");
    int b = stateOrProblem(to, "a transition");
    if (trigger.empty())
        problems_.push_back(fmt::format("controller '{}': {} has no trigger", name_, what));
    if (a < 0 || b < 0 || trigger.empty() || !fadeOk(fade, what)) return *this;
    AnimatorTransition t;
    t.from = a;
    t.to = b;
    // The trigger is created after the checks, so a refused transition leaves no stray trigger
    // behind.
    t.trigger = triggerIndex(trigger);
    t.duration = fade;
    addTransitionRecord(t);
    return *this;
}

AnimatorController& AnimatorController::addAnyStateTransition(const std::string& to,
                                                              const std::string& trigger,
                                                              float fade) {
    std::string what = fmt::format("transition (any state) -> {} on '{}'", to, trigger);
    int b = stateOrProblem(to, "a transition");
    if (trigger.empty())
        problems_.push_back(fmt::format("controller '{}': {} has no trigger", name_, what));
    if (b < 0 || trigger.empty() || !fadeOk(fade, what)) return *this;
    AnimatorTransition t;
    // A negative source sends the record to anyState_. The animator indexes triggers_ for that
    // list without a check, so these records must have a trigger.
    t.from = -1;
    t.to = b;
    t.trigger = triggerIndex(trigger);
    t.duration = fade;
    addTransitionRecord(t);
    return *this;
}

// exitTime is compared with Animator::normalizedTime(), so it counts clip lengths, not seconds:
// 0.5 on a 2 s clip at speed 1 leaves after 1 s, and 1.5 after 3 s.
AnimatorController& AnimatorController::addExitTransition(const std::string& from,
                                                          const std::string& to, float exitTime,
                                                          float fade) {
    std::string what = fmt::format("transition {} -> {} at exit time {}", from, to, exitTime);
    int a = stateOrProblem(from, "a transition");
    int b = stateOrProblem(to, "a transition");
    if (!std::isfinite(exitTime) || exitTime < 0.0f)
        problems_.push_back(fmt::format("controller '{}': {} (must be 0 or more)", name_, what));
    if (a < 0 || b < 0 || !std::isfinite(exitTime) || exitTime < 0.0f || !fadeOk(fade, what))
        return *this;
    // No trigger is assigned: Animator::reachedExitTransition() considers only records whose
    // trigger is negative.
    AnimatorTransition t;
    t.from = a;
    t.to = b;
    t.exitTime = exitTime;
    t.duration = fade;
    addTransitionRecord(t);
    return *this;
}

// Stores a factory rather than an instance, because the controller is shared and each animator
// makes its own behaviours in Animator::setup().
AnimatorController& AnimatorController::addBehaviour(const std::string& state,
                                                     AnimatorState::BehaviourFactory make) {
    int i = stateOrProblem(state, "a behaviour");
    if (i < 0) return *this;
    // Animator::setup() calls the factories without testing them, so an empty one has to be
    // stopped here.
    if (!make) {
        problems_.push_back(
            fmt::format("controller '{}': an empty behaviour factory for '{}'", name_, state));
        return *this;
    }
    states_[static_cast<size_t>(i)].behaviours.push_back(std::move(make));
    ++revision_;
    return *this;
}

// Returns the position in states_, which is the index used by transitions, the default state and
// the animator, or -1 for an unknown name. The search is linear and the match exact.
int AnimatorController::findState(std::string_view name) const {
    for (size_t i = 0; i < states_.size(); ++i)
        if (states_[i].name == name) return static_cast<int>(i);
    return -1;
}

int AnimatorController::findFloat(std::string_view name) const {
    for (size_t i = 0; i < floats_.size(); ++i)
        if (floats_[i].name == name) return static_cast<int>(i);
    return -1;
}

// The index found here is also the position of the flag in each animator's triggers_.
int AnimatorController::findTrigger(std::string_view name) const {
    for (size_t i = 0; i < triggers_.size(); ++i)
        if (triggers_[i] == name) return static_cast<int>(i);
    return -1;
}

} // namespace qv
