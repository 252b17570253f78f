#pragma once
// The result lines of the clear view: this run's time, the stage's best time,
// the difference to the old best ("-1.23 vs best" in green when faster,
// "+0.50 vs best" in red when slower, nothing on a first clear) and a
// "NEW BEST" badge when this run set it. Filled on StageClear, the
// frame before the game controller writes the record, so the best shown is
// what the store holds then, or this run's time when it beats that.
//
// It lives on an object that stays active (the clear view itself is hidden
// until the goal, and would miss the message).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <optional>

namespace qv {
class GameObject;
class UiText;
} // namespace qv

class ClearResult : public qv::Component {
public:
    // ---- Set in the scene
    qv::Ref<qv::UiText> timeText;
    qv::Ref<qv::UiText> bestText;
    qv::Ref<qv::UiText> differenceText;
    qv::Ref<qv::GameObject> newBestBadge;

    // ---- What the last clear showed
    float clearTime = 0.0f;
    std::optional<float> previousBest; // the stored best before this run
    bool newBest = false;

    void onEnable() override;
    void onDisable() override;

    void OnReceive_StageClear();
};
