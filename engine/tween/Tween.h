#pragma once
// One running tween: a value tween, a local move, a local rotation, a
// rotation shake, or a sequence of those. Made through TweenSystem; reach it
// through a TweenHandle. A tween whose target object is gone stops itself
// without calling anything.
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/tween/Ease.h"

#include <functional>
#include <memory>
#include <vector>

namespace qv {

class Transform;
class GameObject;

class Tween {
public:
    virtual ~Tween() = default;

    // Advances by dt seconds; returns false once finished (or its target is gone).
    bool advance(float dt) { return advanceTo(elapsed_ + dt); }
    // Runs to `elapsed` seconds since the tween began (delay included).
    virtual bool advanceTo(float elapsed);
    void kill() { killed_ = true; }
    bool killed() const { return killed_; }
    bool finished() const { return finished_; }
    float duration() const { return duration_; }
    // Delay plus duration: how long the tween runs in a sequence.
    float totalTime() const { return delay_ + duration_; }

    float delay_ = 0.0f;
    float duration_ = 0.0f;
    Ease ease_ = kDefaultEase;
    std::function<void()> onComplete_;

protected:
    // Called once when the delay has passed, before the first apply.
    virtual void begin() {}
    // Eased progress in [0, 1].
    virtual void apply(float eased) = 0;
    // The target is still there.
    virtual bool targetAlive() const { return !hasTarget_ || !target_.token().expired(); }

public:
    // The object whose going stops this tween (set by TweenSystem).
    void setTarget(const Object* o) {
        hasTarget_ = o != nullptr;
        target_ = Ref<Object>(const_cast<Object*>(o));
    }

protected:
    Ref<Object> target_;
    bool hasTarget_ = false;
    float elapsed_ = 0.0f;

private:
    friend class TweenSequence;
    bool begun_ = false;
    bool finished_ = false;
    bool killed_ = false;
};

// Handle the caller keeps: empty once the tween is finished or killed.
class TweenHandle {
public:
    TweenHandle() = default;
    explicit TweenHandle(std::weak_ptr<Tween> t) : tween_(std::move(t)) {}

    bool isActive() const {
        auto t = tween_.lock();
        return t && !t->killed() && !t->finished();
    }
    // Stops the tween where it stands; no completion callback.
    void kill() {
        if (auto t = tween_.lock()) t->kill();
    }
    std::shared_ptr<Tween> get() const { return tween_.lock(); }

private:
    std::weak_ptr<Tween> tween_;
};

class ValueTween final : public Tween {
public:
    float from = 0, to = 0;
    std::function<void(float)> onUpdate;

protected:
    void apply(float e) override {
        if (onUpdate) onUpdate(from + (to - from) * e);
    }
    friend class TweenSystem;
};

class LocalMoveTween final : public Tween {
public:
    LocalMoveTween(Transform& t, Vec3 end);

protected:
    void begin() override;
    void apply(float e) override;

private:
    Transform* transform_;
    Vec3 start_{0}, end_;
};

// Turns the local rotation to the end rotation, the shortest way round.
class LocalRotateTween final : public Tween {
public:
    LocalRotateTween(Transform& t, Quat end);

protected:
    void begin() override;
    void apply(float e) override;

private:
    Transform* transform_;
    Quat start_{1, 0, 0, 0}, end_;
};

// Shakes the local rotation about its starting value and returns to it.
// `vibrato` is the number of direction changes per second, `randomness` (0..180
// degrees) how far each new direction may swing from the opposite of the last,
// and with `fadeOut` the strength dies down towards the end.
class ShakeRotationTween final : public Tween {
public:
    ShakeRotationTween(Transform& t, Vec3 strength, int vibrato, float randomness, bool fadeOut,
                       uint32_t seed);

protected:
    void begin() override;
    void apply(float e) override;

private:
    Vec3 offsetAt(float t) const;

    Transform* transform_;
    Vec3 strength_;
    int vibrato_;
    float randomness_;
    bool fadeOut_;
    uint32_t seed_;
    Quat start_{1, 0, 0, 0};
    std::vector<Vec3> points_; // offset directions at each knot
};

// Groups of tweens run one after another; tweens joined to a group run
// together with it. A group lasts as long as its longest member.
class TweenSequence final : public Tween {
public:
    TweenSequence& append(std::shared_ptr<Tween> t);
    TweenSequence& join(std::shared_ptr<Tween> t);
    TweenSequence& appendInterval(float seconds);

    bool advanceTo(float elapsed) override;

protected:
    void apply(float) override {}
    bool targetAlive() const override { return true; }

private:
    struct Member {
        float start = 0; // when its group begins, seconds into the sequence
        std::shared_ptr<Tween> tween;
        bool done = false;
    };
    std::vector<Member> members_;
    float groupStart_ = 0.0f; // start of the last appended group
    float end_ = 0.0f;        // end of everything appended so far
};

} // namespace qv
