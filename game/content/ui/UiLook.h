#pragma once
// The look of the UI scene: a dusk-sky palette (deep blue panels, sky-blue
// buttons, a sunset orange for the one button that matters) and the fonts.
// Sizes are reference units of the 540 x 960 portrait layout.
#include "engine/math/Math.h"
#include "engine/ui/Font.h"

#include <memory>

struct UiLook {
    static constexpr qv::Color kPanel{0.06f, 0.14f, 0.27f, 0.82f}; // deep evening blue
    static constexpr qv::Color kPanelMenu{0.08f, 0.2f, 0.36f, 0.72f};
    // Nearly opaque: the clear view's result lines in the split's red and
    // the medals' colours read at 4.5:1 on it whatever is behind.
    static constexpr qv::Color kPanelDeep{0.05f, 0.11f, 0.22f, 0.95f};
    // Deep enough that the cream labels on them read at 4.5:1 or better.
    static constexpr qv::Color kSky{0.12f, 0.4f, 0.68f, 1.0f};      // secondary buttons
    static constexpr qv::Color kSun{0.72f, 0.26f, 0.08f, 1.0f};     // the main button
    static constexpr qv::Color kSunLight{1.0f, 0.72f, 0.42f, 1.0f}; // its highlighted look
    static constexpr qv::Color kDusk{0.36f, 0.42f, 0.55f, 1.0f};    // cancel buttons
    static constexpr qv::Color kDuskLight{0.52f, 0.58f, 0.7f, 1.0f};
    static constexpr qv::Color kCream{1.0f, 0.97f, 0.9f, 1.0f};  // text on dark
    static constexpr qv::Color kMuted{0.74f, 0.82f, 0.9f, 1.0f}; // quieter text
    static constexpr qv::Color kGold{1.0f, 0.86f, 0.45f, 1.0f};  // best times
    static constexpr qv::Color kInk{0.08f, 0.15f, 0.25f, 1.0f};  // text on light
    static constexpr qv::Color kCard{0.97f, 0.98f, 1.0f, 0.96f}; // the dialog's panel
    static constexpr qv::Color kShadow{0.0f, 0.03f, 0.08f, 0.35f};
    static constexpr qv::Color kLocked{0.23f, 0.29f, 0.36f, 1.0f}; // buttons without a stage
    static constexpr float kRadius = 18.0f;

    // DejaVu Sans Bold beside the default font; null (texts then use the
    // default font) when the system has none.
    std::shared_ptr<qv::Font> bold;

    static UiLook load();
};
