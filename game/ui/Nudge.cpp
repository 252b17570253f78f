/*
 * Shakes the object's UiRect sideways and tints its UiText by one tween. The place and colour are
 * saved first and put back by settle(), which runs at the tween's end, on disable and before a new
 * nudge.
 */
#include "game/ui/Nudge.h"

#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h

namespace {
constexpr float kTurn = 6.2831853f;
}

void Nudge::nudge() {
    // Restores first, so rest_ is not read from a rect in mid-swing, which would leave the text
    // displaced for good.
    settle();
    auto* rect = gameObject().getComponent<qv::UiRect>();
    auto* text = gameObject().getComponent<qv::UiText>();
    if (!rect) return;
    rest_ = rect->anchoredPosition;
    moved_ = true;
    if (text) {
        restColor_ = text->color;
        text->color = qv::Color{tint.r, tint.g, tint.b, restColor_.a};
    }
    // Three swings, dying away.
    tween_ = world().system<qv::TweenSystem>().value(
        this, 0.0f, 1.0f, duration,
        [this, rect](float v) {
            // At v = 1/12 the sine is 1 and the fade 11/12, so amplitude 14 gives about 12.8.
            float swing = std::sin(v * 3.0f * kTurn) * (1.0f - v);
            rect->anchoredPosition = rest_ + qv::Vec2(amplitude * swing, 0);
        },
        [this] { settle(); }, qv::Ease::Linear);
}

void Nudge::settle() {
    if (!moved_) return;
    moved_ = false;
    tween_.kill();
    if (auto* rect = gameObject().getComponent<qv::UiRect>()) rect->anchoredPosition = rest_;
    if (auto* text = gameObject().getComponent<qv::UiText>()) text->color = restColor_;
}
