#pragma once
// The animator: plays the states of a shared AnimatorController on the bones
// below its object.
//
//   auto& anim = figure.addComponent<Animator>();
//   anim.setController(controller);      // see AnimatorController.h
//   anim.setFloat("Speed", 2.5f);
//   anim.setTrigger("Jump001");          // consumed by the transition it fires
//   for (MyBehaviour* b : anim.getBehaviours<MyBehaviour>()) ...
//
// Each frame (after the routines and the tweens, see AnimatorSystem) an
// enabled animator on an active object:
//   1. on its first step after being switched on, enters the default state
//      (time 0, no cross-fade);
//   2. takes the first transition whose trigger is set (those from any state
//      first, then those from the current state, each in the order added),
//      clearing that trigger; triggers that no transition takes stay set;
//   3. plays on by the frame's scaled time x the state's speed; the cross-fade
//      advances by the frame's scaled time;
//   4. takes exit-time transitions whose exit time the state has reached; the
//      time played past it carries into the next state;
//   5. writes the bones: the state's clip at its time, blended during a
//      cross-fade from the pose the bones had when the transition was taken.
// Every state entered calls onStateEnter of that state's behaviours, in the
// order they were added; if a hook switches the animator off (or destroys
// it, or changes its controller) the step ends there and nothing is written.
//
// At time scale 0 nothing happens at all. While the animator is off or its
// object inactive it neither plays nor writes: the bones keep whatever pose
// physics or code gives them. Switching it on again starts over in the
// default state; parameters and set triggers are kept, so a trigger set just
// before or just after switching on is taken in the first step.
//
// Bones are found by name (the first match, depth first, this object
// included, inactive objects too) on the first step, and kept; rebind() looks
// again. A bone that is missing is reported once; a bone destroyed later is
// skipped.
#include "engine/anim/AnimatorController.h"
#include "engine/anim/AnimatorStateInfo.h"
#include "engine/anim/StateMachineBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qv {

class Animator : public Component {
public:
    // Stable 32-bit hash of a state name (FNV-1a), as AnimatorStateInfo::nameHash.
    static int stringToHash(std::string_view name);

    // Starts over with the controller's default state and parameter values, and
    // makes this animator's own behaviour instances (the earlier ones go).
    void setController(std::shared_ptr<const AnimatorController> controller);
    const std::shared_ptr<const AnimatorController>& controller() const { return controller_; }

    // ---- Parameters. A name the controller does not have is reported once and ignored.
    void setFloat(std::string_view name, float value);
    float getFloat(std::string_view name) const;
    void setTrigger(std::string_view name);
    void resetTrigger(std::string_view name);
    bool isTriggerSet(std::string_view name) const;

    // ---- The current state (the state being faded into, during a cross-fade).
    // Before the first step it is the default state at time 0.
    const std::string& currentStateName() const;
    int currentStateHash() const;
    float normalizedTime() const;
    AnimatorStateInfo currentStateInfo() const;
    bool isInTransition() const { return fadeElapsed_ < fadeDuration_; }

    // This animator's behaviours of type T, state by state, each state's in the order added.
    template <class T> std::vector<T*> getBehaviours() const {
        std::vector<T*> out;
        for (const auto& list : behaviours_)
            for (const auto& b : list)
                if (T* t = dynamic_cast<T*>(b.get())) out.push_back(t);
        return out;
    }

    // Finds the bones again on the next step (after the hierarchy was rebuilt).
    void rebind() { bound_ = false; }
    // Bones found by the last binding.
    int boundBoneCount() const { return static_cast<int>(bones_.size()); }

    // One step of `dt` seconds of scaled time. AnimatorSystem calls it every
    // frame for every enabled animator on an active object.
    void evaluate(float dt);

    void onEnable() override;
    void onDisable() override;

private:
    struct Bone {
        Ref<GameObject> object;
        Quat fromRotation{1, 0, 0, 0}; // pose at the last transition, the start of the cross-fade
        Vec3 fromPosition{0, 0, 0};
    };

    void setup();
    void bind();
    bool enter(int state, float fade, float carrySeconds);
    float speedOf(int state) const;
    int firedTriggerTransition() const;
    int reachedExitTransition() const;
    void writePose();
    void warnOnce(std::string text);

    std::shared_ptr<const AnimatorController> controller_;
    uint64_t revision_ = 0;
    std::vector<float> floats_;
    std::vector<char> triggers_;
    std::vector<std::vector<std::shared_ptr<StateMachineBehaviour>>> behaviours_; // per state

    std::vector<Bone> bones_;
    std::vector<std::vector<int>>
        channelBone_; // per state, per clip channel: index in bones_ or -1
    bool bound_ = false;

    int state_ = -1;
    float stateTime_ = 0.0f; // seconds of clip played
    float fadeElapsed_ = 0.0f;
    float fadeDuration_ = 0.0f;
    bool playing_ = false; // the default state has been entered since switching on
    uint32_t epoch_ = 0;   // moves when switched on or off or given a controller
    std::vector<std::string> warned_;
};

} // namespace qv
