/*
 * Steps one animator through the states of a shared controller and writes the resulting pose to
 * the objects found by name below it. evaluate() drives a step: it binds the bones if needed,
 * enters the default state on the first step, takes at most one triggered transition, advances the
 * clocks, follows exit-time transitions and ends in writePose(). Transitions go through enter(),
 * which runs behaviour hooks; when it returns false the step must stop at once. Parameters,
 * behaviours and channel maps use the controller's own indices, so setup() rebuilds them when its
 * revision has moved.
 */
#include "engine/anim/Animator.h"

#include "engine/anim/AnimatorSystem.h"
#include "engine/core/World.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>

namespace qv {

namespace {
// currentStateName() returns a reference, so with no state it needs a string that outlives the
// call.
const std::string kNoState;
// Exit-time transitions taken in one step at most: enough for a chain of
// short clips in one long frame, and a stop for clips of no length that lead
// back to themselves.
constexpr int kMaxExitTransitionsPerStep = 8;
} // namespace

int Animator::stringToHash(std::string_view name) {
    uint32_t h = 2166136261u;
    for (char c : name) {
        // Without the cast a char above 127 could be negative, sign-extend and change the high
        // bits of the hash.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<int>(h);
}

// ---------------------------------------------------------------- set-up

void Animator::setController(std::shared_ptr<const AnimatorController> controller) {
    controller_ = std::move(controller);
    // Moving the epoch tells an enter() that is still running hooks further up the stack to stop
    // its step.
    ++epoch_;
    setup();
    if (controller_)
        for (const std::string& p : controller_->problems())
            world().log().errorf("animator on '{}': {}", gameObject().name(), p);
}

// Resets everything sized or indexed by the controller, parameter values included. warned_ is left
// alone, so a message already logged is not repeated after a controller change.
void Animator::setup() {
    floats_.clear();
    triggers_.clear();
    behaviours_.clear();
    bones_.clear();
    channelBone_.clear();
    bound_ = false;
    playing_ = false;
    // state_ stays -1 without a controller or states; the queries rely on state_ >= 0 meaning that
    // controller_ is set.
    state_ = -1;
    stateTime_ = fadeElapsed_ = fadeDuration_ = 0.0f;
    if (!controller_) return;
    const AnimatorController& c = *controller_;
    revision_ = c.revision();
    for (const auto& f : c.floats())
        floats_.push_back(f.defaultValue);
    triggers_.assign(c.triggers().size(), 0);
    behaviours_.resize(static_cast<size_t>(c.stateCount()));
    for (int s = 0; s < c.stateCount(); ++s)
        for (const auto& make : c.state(s).behaviours) {
            auto b = make();
            if (b)
                behaviours_[static_cast<size_t>(s)].push_back(std::move(b));
            else
                warnOnce(fmt::format("animator on '{}': a behaviour of state '{}' was not made",
                                     gameObject().name(), c.state(s).name));
        }
    // The default state is selected here but not entered: its hooks run only when evaluate() calls
    // enter().
    state_ = c.stateCount() > 0 ? c.defaultState() : -1;
}

void Animator::bind() {
    bound_ = true;
    bones_.clear();
    channelBone_.clear();
    if (!controller_) return;
    const AnimatorController& c = *controller_;

    // First object of each name, depth first from this one.
    std::unordered_map<std::string, GameObject*> byName;
    // emplace() leaves an existing entry alone, so the first object visited keeps the name.
    transform().visit(
        [&](Transform& t) { byName.emplace(t.gameObject().name(), &t.gameObject()); });

    // States that animate the same bone share one entry in bones_, and with it one cross-fade
    // start pose.
    std::unordered_map<std::string, int> boneIndex;
    channelBone_.resize(static_cast<size_t>(c.stateCount()));
    for (int s = 0; s < c.stateCount(); ++s) {
        const AnimationClip& clip = c.state(s).clip;
        for (const auto& ch : clip.channels()) {
            int index = -1;
            auto known = boneIndex.find(ch.bone);
            if (known != boneIndex.end()) {
                index = known->second;
            } else if (auto found = byName.find(ch.bone); found != byName.end()) {
                index = static_cast<int>(bones_.size());
                Bone b;
                b.object = Ref<GameObject>(found->second);
                bones_.push_back(b);
                boneIndex.emplace(ch.bone, index);
            } else {
                warnOnce(fmt::format("animator on '{}': no bone '{}' below it (clip '{}')",
                                     gameObject().name(), ch.bone, clip.name()));
            }
            // A missing bone still gets its -1, because writePose() uses the position in this list
            // as the clip's channel number.
            channelBone_[static_cast<size_t>(s)].push_back(index);
        }
    }
}

// The whole text is the key, so the same missing bone is reported again for a clip of another
// name.
void Animator::warnOnce(std::string text) {
    if (std::find(warned_.begin(), warned_.end(), text) != warned_.end()) return;
    world().log().warning(text);
    warned_.push_back(std::move(text));
}

void Animator::onEnable() {
    ++epoch_;
    // Makes the next evaluate() enter the default state again; floats_ and triggers_ are not
    // touched.
    playing_ = false;
    world().system<AnimatorSystem>().markDirty();
}

void Animator::onDisable() {
    ++epoch_;
    if (auto* s = world().findSystem<AnimatorSystem>()) s->markDirty();
}

// ---------------------------------------------------------------- parameters

void Animator::setFloat(std::string_view name, float value) {
    int i = controller_ ? controller_->findFloat(name) : -1;
    if (i < 0) {
        warnOnce(
            fmt::format("animator on '{}': no float parameter '{}'", gameObject().name(), name));
        return;
    }
    // The old value stays. An infinite one could reach stateTime_ through speedOf().
    if (!std::isfinite(value)) {
        warnOnce(fmt::format("animator on '{}': float '{}' refused the value {}",
                             gameObject().name(), name, value));
        return;
    }
    floats_[static_cast<size_t>(i)] = value;
}

float Animator::getFloat(std::string_view name) const {
    int i = controller_ ? controller_->findFloat(name) : -1;
    return i < 0 ? 0.0f : floats_[static_cast<size_t>(i)];
}

// The trigger is a flag, not a count: setting it twice before a step fires one transition.
void Animator::setTrigger(std::string_view name) {
    int i = controller_ ? controller_->findTrigger(name) : -1;
    if (i < 0) {
        warnOnce(fmt::format("animator on '{}': no trigger '{}'", gameObject().name(), name));
        return;
    }
    triggers_[static_cast<size_t>(i)] = 1;
}

void Animator::resetTrigger(std::string_view name) {
    int i = controller_ ? controller_->findTrigger(name) : -1;
    if (i >= 0) triggers_[static_cast<size_t>(i)] = 0;
}

bool Animator::isTriggerSet(std::string_view name) const {
    int i = controller_ ? controller_->findTrigger(name) : -1;
    return i >= 0 && triggers_[static_cast<size_t>(i)] != 0;
}

// ---------------------------------------------------------------- queries

const std::string& Animator::currentStateName() const {
    return state_ >= 0 ? controller_->state(state_).name : kNoState;
}

int Animator::currentStateHash() const {
    return state_ >= 0 ? controller_->state(state_).nameHash : 0;
}

// Counts in clip lengths and does not wrap, for loops too: 0.75 s into a 0.5 s clip gives 1.5.
// Exit times above 1 can thus be reached after several passes.
float Animator::normalizedTime() const {
    if (state_ < 0) return 0.0f;
    float len = controller_->state(state_).clip.length();
    // A clip of no length is a pose: it is over as soon as it starts.
    return len > 0.0f ? stateTime_ / len : 1.0f;
}

AnimatorStateInfo Animator::currentStateInfo() const {
    AnimatorStateInfo info;
    if (state_ < 0) return info;
    const AnimatorState& s = controller_->state(state_);
    info.name = s.name;
    info.nameHash = s.nameHash;
    info.normalizedTime = normalizedTime();
    info.length = s.clip.length();
    info.speed = s.speed;
    // This is the raw parameter, which may be negative; speedOf() is what limits the speed
    // actually played.
    info.speedMultiplier =
        s.speedParameterIndex >= 0 ? floats_[static_cast<size_t>(s.speedParameterIndex)] : 1.0f;
    info.loop = s.clip.loop();
    return info;
}

// ---------------------------------------------------------------- the step

float Animator::speedOf(int state) const {
    const AnimatorState& s = controller_->state(state);
    float k =
        s.speedParameterIndex >= 0 ? floats_[static_cast<size_t>(s.speedParameterIndex)] : 1.0f;
    // Clips do not play backwards: a speed of 1.5 with a parameter of -1 gives 0, which holds the
    // state where it is.
    return std::max(0.0f, s.speed * k);
}

// The target is not compared with the current state, so an any-state transition can restart the
// state that is already playing.
int Animator::firedTriggerTransition() const {
    const auto& all = controller_->transitions();
    for (int i : controller_->anyStateTransitions())
        if (triggers_[static_cast<size_t>(all[static_cast<size_t>(i)].trigger)]) return i;
    for (int i : controller_->transitionsFrom(state_)) {
        int trig = all[static_cast<size_t>(i)].trigger;
        // Exit-time transitions sit in the same list with a negative trigger and are passed over
        // here.
        if (trig >= 0 && triggers_[static_cast<size_t>(trig)]) return i;
    }
    return -1;
}

// The order added decides, not the lowest exit time: with exits at 1.0 and then 0.5, a state at
// 1.2 takes the first.
int Animator::reachedExitTransition() const {
    const auto& all = controller_->transitions();
    float t = normalizedTime();
    for (int i : controller_->transitionsFrom(state_)) {
        const AnimatorTransition& tr = all[static_cast<size_t>(i)];
        if (tr.trigger < 0 && t >= tr.exitTime) return i;
    }
    return -1;
}

// Makes `state` current, with carrySeconds of animator time already spent in it. Returns false if
// a hook made it unsafe to go on with the step.
bool Animator::enter(int state, float fade, float carrySeconds) {
    // The start pose is read from the objects, not from the old clip, so a fade can begin in the
    // middle of another fade or from a pose set by code. Only bones the new state animates are
    // needed.
    if (fade > 0.0f && bound_) {
        const auto& map = channelBone_[static_cast<size_t>(state)];
        for (size_t c = 0; c < map.size(); ++c) {
            if (map[c] < 0) continue;
            Bone& b = bones_[static_cast<size_t>(map[c])];
            if (GameObject* g = b.object.get()) {
                b.fromRotation = g->transform().localRotation();
                b.fromPosition = g->transform().localPosition();
            }
        }
    }
    state_ = state;
    fadeDuration_ = fade;
    fadeElapsed_ = carrySeconds;
    // The carry is scaled by the new state's own speed: 0.05 s at speed 2 starts the clip at 0.1
    // s. The fade clock takes it unscaled.
    stateTime_ = carrySeconds * speedOf(state);

    const auto& list = behaviours_[static_cast<size_t>(state)];
    if (list.empty()) return true;
    // Hooks may do anything to this animator; hold what they might release.
    auto keep = list;
    AnimatorStateInfo info = currentStateInfo();
    // Comparing epochs also catches a hook that switches the animator off and on again, which
    // isActiveAndEnabled() alone would miss.
    uint32_t epoch = epoch_;
    for (const auto& b : keep) {
        b->onStateEnter(*this, info, 0);
        if (epoch_ != epoch || destroyRequested() || gameObject().destroyRequested() ||
            !isActiveAndEnabled())
            return false;
    }
    return true;
}

void Animator::evaluate(float dt) {
    // Written as a negation so that a NaN dt is turned away too.
    if (!(dt > 0.0f) || !controller_) return;
    auto keep = controller_; // a hook may hand this animator another controller
    // With another revision the indices held here may no longer fit the controller's tables.
    // Parameters return to their defaults as well.
    if (keep->revision() != revision_) {
        world().log().errorf(
            "animator on '{}': controller '{}' changed while in use; starting over",
            gameObject().name(), keep->name());
        setup();
    }
    if (keep->stateCount() == 0 || state_ < 0) return;
    if (!bound_) bind();

    if (!playing_) {
        playing_ = true;
        if (!enter(keep->defaultState(), 0.0f, 0.0f)) return;
    }
    if (int i = firedTriggerTransition(); i >= 0) {
        const AnimatorTransition& tr = keep->transitions()[static_cast<size_t>(i)];
        // Cleared before enter(), so that a hook which sets the same trigger again has it kept for
        // the next step.
        triggers_[static_cast<size_t>(tr.trigger)] = 0;
        if (!enter(tr.to, tr.duration, 0.0f)) return;
    }

    // Time is added after the triggered transition, so the new state already plays this frame: a
    // 0.1 s fade with dt 0.02 is written at weight 0.2.
    fadeElapsed_ += dt;
    stateTime_ += dt * speedOf(state_);

    for (int n = 0; n < kMaxExitTransitionsPerStep; ++n) {
        int i = reachedExitTransition();
        if (i < 0) break;
        const AnimatorTransition& tr = keep->transitions()[static_cast<size_t>(i)];
        // Animator seconds played past the exit point go on in the next state.
        float len = keep->state(state_).clip.length();
        float speed = speedOf(state_);
        float over = 0.0f;
        // With length 0.5, exit time 1, speed 2 and stateTime_ 0.6, the state ran 0.1 clip seconds
        // too far, which is 0.05 s of animator time. The limit of dt keeps the carry within this
        // frame; a clip without length or speed carries nothing.
        if (len > 0.0f && speed > 0.0f)
            over = std::min(dt, std::max(0.0f, (stateTime_ - tr.exitTime * len) / speed));
        if (!enter(tr.to, tr.duration, over)) return;
    }
    writePose();
}

// Writes only the channels of the current state; bones that only an earlier state moved stay as
// they were left.
void Animator::writePose() {
    const AnimationClip& clip = controller_->state(state_).clip;
    const auto& map = channelBone_[static_cast<size_t>(state_)];
    // 0.05 s into a 0.2 s fade gives 0.25. The fade runs from the fixed start pose towards the
    // clip as it moves on.
    float w = fadeDuration_ > 0.0f ? std::min(1.0f, fadeElapsed_ / fadeDuration_) : 1.0f;
    for (size_t c = 0; c < map.size(); ++c) {
        if (map[c] < 0) continue;
        Bone& b = bones_[static_cast<size_t>(map[c])];
        GameObject* g = b.object.get();
        if (!g) continue;
        Transform& t = g->transform();
        int ch = static_cast<int>(c);
        Quat q;
        // A channel without keys of one kind leaves that part of the transform untouched.
        if (clip.sampleRotation(ch, stateTime_, q))
            t.setLocalRotation(w < 1.0f ? math::slerp(b.fromRotation, q, w) : q);
        Vec3 p;
        if (clip.samplePosition(ch, stateTime_, p))
            t.setLocalPosition(w < 1.0f ? math::lerp(b.fromPosition, p, w) : p);
    }
}

} // namespace qv
