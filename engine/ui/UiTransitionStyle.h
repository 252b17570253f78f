#pragma once
// How a view or popup comes up and goes away. Every kind fades the view's
// alpha; the slides also move it by `distance` reference units (a show
// arrives moving that way, a hide leaves moving that way), and a pop grows
// it from `popScale` to full size. A duration of 0 (or kind None) switches
// at the next frame without easing.
#include "engine/tween/Ease.h"

namespace qv {

enum class UiTransitionKind { None, Fade, SlideUp, SlideDown, SlideLeft, SlideRight, Pop };

struct UiTransitionStyle {
    UiTransitionKind kind = UiTransitionKind::Fade;
    float duration = 0.25f; // seconds of unscaled time: the UI moves while the game is paused
    Ease ease = Ease::OutQuad;
    float distance = 80.0f; // reference units, for the slides
    float popScale = 0.85f; // starting (show) or ending (hide) size of a pop
};

} // namespace qv
