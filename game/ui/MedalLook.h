#pragma once
// The colour a medal is shown in, on the stage buttons and the clear view.
#include "engine/math/Math.h"
#include "game/flow/StageMedal.h"

inline qv::Color medalColor(StageMedal::Medal medal) {
    switch (medal) {
    case StageMedal::Gold:
        return qv::Color{1.0f, 0.8f, 0.2f, 1.0f};
    case StageMedal::Silver:
        return qv::Color{0.86f, 0.9f, 0.95f, 1.0f};
    case StageMedal::Bronze:
        return qv::Color{0.9f, 0.58f, 0.32f, 1.0f};
    case StageMedal::None:
        break;
    }
    return qv::Color{0.75f, 0.78f, 0.82f, 1.0f};
}
