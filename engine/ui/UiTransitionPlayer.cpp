#include "engine/ui/UiTransitionPlayer.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiGroup.h"
#include "engine/ui/UiRect.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Which way a slide moves, in reference units per unit of distance.
Vec2 slideDirection(UiTransitionKind kind) {
    switch (kind) {
    case UiTransitionKind::SlideUp:
        return Vec2(0, 1);
    case UiTransitionKind::SlideDown:
        return Vec2(0, -1);
    case UiTransitionKind::SlideLeft:
        return Vec2(-1, 0);
    case UiTransitionKind::SlideRight:
        return Vec2(1, 0);
    default:
        return Vec2(0, 0);
    }
}

} // namespace

void UiTransitionPlayer::bind(GameObject& fading, GameObject& moving) {
    UiGroup* group = fading.getComponent<UiGroup>();
    if (!group) group = &fading.addComponent<UiGroup>();
    group_ = Ref<UiGroup>(group);
    moving_ = Ref<GameObject>(&moving);
    rect_ = Ref<UiRect>(moving.getComponent<UiRect>());
    restKnown_ = false;
}

void UiTransitionPlayer::captureRest() {
    if (restKnown_ || !moving_) return;
    if (rect_) restPosition_ = rect_->anchoredPosition;
    restScale_ = moving_->transform().localScale();
    restKnown_ = true;
}

void UiTransitionPlayer::play(bool show, const UiTransitionStyle& style, uint64_t frame) {
    // At rest the objects hold their resting pose (perhaps moved by someone
    // since): take it now.
    if (!running_) {
        restKnown_ = false;
        captureRest();
    }
    style_ = style;
    showing_ = show;
    from_ = visibility_;
    float remaining = show ? 1.0f - from_ : from_;
    bool instant = style.kind == UiTransitionKind::None || style.duration <= 0.0f;
    span_ = instant ? 0.0f : style.duration * remaining;
    elapsed_ = 0.0f;
    startFrame_ = frame;
    running_ = true;
    // Draw the starting pose at once, so a view that appears never flashes in
    // at full strength before its first step.
    apply(visibility_);
}

bool UiTransitionPlayer::advance(float dt, uint64_t frame) {
    if (!running_ || frame <= startFrame_) return false;
    elapsed_ += std::max(dt, 0.0f);
    float target = showing_ ? 1.0f : 0.0f;
    float t = span_ > 0.0f ? std::min(elapsed_ / span_, 1.0f) : 1.0f;
    visibility_ = from_ + (target - from_) * applyEase(style_.ease, t);
    if (t >= 1.0f) {
        visibility_ = target;
        running_ = false;
        apply(visibility_);
        return true;
    }
    apply(visibility_);
    return false;
}

void UiTransitionPlayer::jump(bool shown) {
    if (!running_) {
        restKnown_ = false;
        captureRest();
    }
    running_ = false;
    visibility_ = shown ? 1.0f : 0.0f;
    apply(visibility_);
}

void UiTransitionPlayer::apply(float v) {
    // An overshooting ease (OutBack) may carry v past 1 for the motion; the
    // alpha stays within 0..1.
    if (group_) group_->alpha = std::clamp(v, 0.0f, 1.0f);
    if (!moving_ || !restKnown_) return;
    bool atRest = !running_;
    Vec2 position = restPosition_;
    Vec3 scale = restScale_;
    if (!atRest) {
        float away = 1.0f - v; // 0 when fully shown
        Vec2 dir = slideDirection(style_.kind);
        // A show arrives moving along dir, so it starts behind; a hide leaves along it.
        if (dir != Vec2(0, 0)) position += dir * (showing_ ? -away : away) * style_.distance;
        if (style_.kind == UiTransitionKind::Pop) {
            float s = 1.0f + (style_.popScale - 1.0f) * away;
            scale = Vec3(restScale_.x * s, restScale_.y * s, restScale_.z);
        }
    }
    if (rect_) rect_->anchoredPosition = position;
    moving_->transform().setLocalScale(scale);
}

} // namespace qv
