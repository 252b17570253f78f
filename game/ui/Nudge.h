#pragma once
// A short sideways shake of a UI text, tinted while it lasts: the small sign
// that an input arrived but could not be taken (a flick while the runner is
// shocked). A nudge during a nudge starts again from the text's rest place.
#include "engine/core/Component.h"
#include "engine/math/Math.h"
#include "engine/tween/Tween.h"

class Nudge : public qv::Component {
public:
    float duration = 0.35f;  // seconds
    float amplitude = 14.0f; // reference units
    qv::Color tint{1.0f, 0.55f, 0.35f, 1.0f};

    void nudge();
    bool nudging() const { return tween_.isActive(); }

    void onDisable() override { settle(); }

private:
    void settle();

    qv::TweenHandle tween_;
    qv::Vec2 rest_{0, 0};
    qv::Color restColor_{1, 1, 1, 1};
    bool moved_ = false; // off its rest place and colour
};
