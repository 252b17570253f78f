/*
 * Runs tweens from absolute elapsed time: the base advanceTo waits out the delay, calls begin once
 * so that a subclass can record its starting pose, then hands eased progress to apply. Because
 * progress is computed from the time and not accumulated, one large step lands on the same end
 * value as many small ones. TweenSequence replaces advanceTo and drives its members with times
 * relative to their group's start.
 */
#include "engine/tween/Tween.h"

#include "engine/core/Transform.h"

#include <algorithm>
#include <cmath>
#include <random>

namespace qv {

bool Tween::advanceTo(float elapsed) {
    if (killed_ || finished_) return false;
    if (!targetAlive()) {
        killed_ = true;
        return false;
    }
    elapsed_ = elapsed;
    if (elapsed_ < delay_) return true;
    if (!begun_) {
        begun_ = true;
        begin();
    }
    float local = elapsed_ - delay_;
    // A zero duration jumps straight to 1, avoiding the division, so such a tween finishes in the
    // first call that reaches the end of its delay.
    float p = duration_ > 0.0f ? std::min(local / duration_, 1.0f) : 1.0f;
    apply(applyEase(ease_, p));
    if (killed_) return false; // the update callback killed it
    if (p >= 1.0f) {
        // Marked before the callback, which therefore already sees finished() as true; a nested
        // advanceTo returns at once.
        finished_ = true;
        if (onComplete_) onComplete_();
        return false;
    }
    return true;
}

LocalMoveTween::LocalMoveTween(Transform& t, Vec3 end) : transform_(&t), end_(end) {}
void LocalMoveTween::begin() {
    start_ = transform_->localPosition();
}
void LocalMoveTween::apply(float e) {
    transform_->setLocalPosition(math::lerp(start_, end_, e));
}

LocalRotateTween::LocalRotateTween(Transform& t, Quat end) : transform_(&t), end_(end) {}
void LocalRotateTween::begin() {
    start_ = transform_->localRotation();
}
void LocalRotateTween::apply(float e) {
    transform_->setLocalRotation(math::slerp(start_, end_, e));
}

ShakeRotationTween::ShakeRotationTween(Transform& t, Vec3 strength, int vibrato, float randomness,
                                       bool fadeOut, uint32_t seed)
    : transform_(&t), strength_(strength), vibrato_(std::max(1, vibrato)),
      randomness_(std::clamp(randomness, 0.0f, 180.0f)), fadeOut_(fadeOut), seed_(seed) {}

void ShakeRotationTween::begin() {
    start_ = transform_->localRotation();
    // One knot per vibration; each heads roughly away from the last one.
    int knots = std::max(2, static_cast<int>(std::ceil(vibrato_ * duration_)));
    // The same seed repeats the same shake. With vibrato 10 over 0.5 s there are 5 knots: a zero
    // point and four directions, and the closing zero makes 6 points.
    std::mt19937 rng(seed_);
    std::uniform_real_distribution<float> swing(-randomness_, randomness_);
    std::uniform_real_distribution<float> tilt(-1.0f, 1.0f);
    points_.clear();
    points_.push_back(Vec3(0));
    Vec3 dir = glm::normalize(Vec3(tilt(rng), tilt(rng), tilt(rng)) + Vec3(0.01f, 0, 0));
    for (int i = 1; i < knots; ++i) {
        Quat turn = math::angleAxis(swing(rng), glm::normalize(Vec3(tilt(rng), 1.0f, tilt(rng))));
        dir = glm::normalize(turn * -dir);
        points_.push_back(dir);
    }
    points_.push_back(Vec3(0)); // back to rest at the end
}

Vec3 ShakeRotationTween::offsetAt(float t) const {
    if (points_.size() < 2) return Vec3(0);
    float x = t * static_cast<float>(points_.size() - 1);
    // Capped so that i + 1 stays valid at t = 1: with 6 points x is 5, i becomes 4 and f is 1,
    // which gives the last point.
    size_t i = std::min(static_cast<size_t>(x), points_.size() - 2);
    float f = x - static_cast<float>(i);
    Vec3 d = math::lerp(points_[i], points_[i + 1], f);
    float fade = fadeOut_ ? (1.0f - t) : 1.0f;
    return d * strength_ * fade;
}

void ShakeRotationTween::apply(float e) {
    // The shake runs on linear time; easing would bunch the vibrations up.
    (void)e;
    float t = duration_ > 0.0f ? std::min((elapsed_ - delay_) / duration_, 1.0f) : 1.0f;
    Vec3 o = offsetAt(t);
    transform_->setLocalRotation(start_ * math::euler(o));
}

TweenSequence& TweenSequence::append(std::shared_ptr<Tween> t) {
    // If a 1 s tween was joined by a 2 s one, end_ is 2 and the next group starts there.
    groupStart_ = end_;
    end_ = groupStart_ + t->totalTime();
    members_.push_back({groupStart_, std::move(t), false});
    duration_ = end_;
    return *this;
}

// After appendInterval the group start is the beginning of the pause, so a tween joined then runs
// during the pause.
TweenSequence& TweenSequence::join(std::shared_ptr<Tween> t) {
    end_ = std::max(end_, groupStart_ + t->totalTime());
    members_.push_back({groupStart_, std::move(t), false});
    duration_ = end_;
    return *this;
}

TweenSequence& TweenSequence::appendInterval(float seconds) {
    groupStart_ = end_;
    end_ += std::max(0.0f, seconds);
    duration_ = end_;
    return *this;
}

bool TweenSequence::advanceTo(float elapsed) {
    if (killed() || finished()) return false;
    elapsed_ = elapsed;
    float local = elapsed - delay_;
    if (local < 0.0f) return true;
    for (Member& m : members_) {
        if (m.done || local < m.start) continue;
        // Members run in list order, so a single step that spans several groups still completes
        // them in that order.
        if (!m.tween->advanceTo(local - m.start)) m.done = true;
        if (killed()) return false;
    }
    if (local >= end_) {
        for (Member& m : members_)
            if (!m.done) {
                m.tween->advanceTo(end_ - m.start);
                m.done = true;
            }
        finished_ = true;
        if (onComplete_) onComplete_();
        return false;
    }
    return true;
}

} // namespace qv
