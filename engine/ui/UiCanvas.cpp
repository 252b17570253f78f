#include "engine/ui/UiCanvas.h"

#include "engine/core/World.h"
#include "engine/math/Functions.h"
#include "engine/ui/UiSystem.h"

#include <algorithm>
#include <cmath>

namespace qv {

void UiCanvas::awake() {
    world().system<UiSystem>();
}

float UiCanvas::scaleFor(float screenWidth, float screenHeight) const {
    if (referenceSize.x <= 0 || referenceSize.y <= 0 || screenWidth <= 0 || screenHeight <= 0)
        return 1.0f;
    float sx = screenWidth / referenceSize.x, sy = screenHeight / referenceSize.y;
    switch (scaleMode) {
    case ScaleMode::Shrink:
        return std::min(sx, sy);
    case ScaleMode::Expand:
        return std::max(sx, sy);
    case ScaleMode::MatchWidthOrHeight: {
        // Blend in log space, so halfway between 2x and 0.5x is 1x.
        float m = std::clamp(match, 0.0f, 1.0f);
        // The engine's own functions: the scale places the buttons, and with them
        // where a replay's taps land.
        return math::exp2(math::log2(sx) * (1.0f - m) + math::log2(sy) * m);
    }
    }
    return 1.0f;
}

} // namespace qv
