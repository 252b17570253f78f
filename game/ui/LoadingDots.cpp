#include "game/ui/LoadingDots.h"

#include "engine/core/World.h"
#include "engine/ui/UiImage.h"

#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h

void LoadingDots::update() {
    if (period <= 0.0f || dots.empty()) return;
    const auto t = static_cast<float>(world().time().unscaledTime) / period;
    for (size_t i = 0; i < dots.size(); ++i) {
        qv::UiImage* dot = dots[i].get();
        if (!dot) continue;
        // Each dot peaks a third of a period after the one before it.
        float phase = t - static_cast<float>(i) / static_cast<float>(dots.size());
        float wave = 0.5f + 0.5f * std::cos(6.2831853f * (phase - std::floor(phase)));
        dot->color.a = 0.25f + 0.75f * wave * wave;
    }
}
