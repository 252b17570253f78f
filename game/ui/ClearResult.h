#pragma once
// The result lines of the clear view: this run's time; the stage's best time
// ("BEST  0:41.20"), or, when this run set it, the best it beat ("OLD BEST
// 0:42.43", "FIRST CLEAR" when there was none) and a "NEW BEST" badge; the
// difference to the old best ("-1.23 vs old best" in green when faster,
// "+0.50 vs best" in red when slower, nothing on a first clear); and the medal the run won in the
// medal's colour ("GOLD 41.00"), which pops in 0.7 s after the view
// with the medal cue (a run that won none shows the time that wins bronze,
// "next: BRONZE 50.50"). Filled on StageClear, the
// frame before the game controller writes the record, so the best shown is
// what the store holds then, or this run's time when it beats that.
//
// A run raced against a rival's ghost (from the world list or a challenge
// link) gives the difference to that run instead, with the rival's name.
//
// It lives on an object that stays active (the clear view itself is hidden
// until the goal, and would miss the message).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/tween/Tween.h"
#include "game/flow/StageMedal.h"

#include <optional>

namespace qv {
class GameObject;
class UiText;
} // namespace qv

class GhostCtrl;

class ClearResult : public qv::Component {
public:
    // ---- Set in the scene
    qv::Ref<qv::UiText> timeText;
    qv::Ref<qv::UiText> bestText;
    qv::Ref<qv::UiText> differenceText;
    qv::Ref<qv::GameObject> newBestBadge;
    qv::Ref<qv::UiText> medalText;

    // ---- What the last clear showed
    float clearTime = 0.0f;
    std::optional<float> previousBest; // the stored best before this run
    bool newBest = false;
    StageMedal::Medal medal = StageMedal::None; // the medal this run won

    // When the medal pops in after the view has come up, and how long it grows.
    static constexpr float kMedalDelay = 0.7f;
    static constexpr float kNewBestDelay = 0.35f;
    static constexpr float kMedalPop = 0.4f;

    void onEnable() override;
    void onDisable() override;

    void OnReceive_StageClear();

private:
    // Against a rival's ghost: "-1.23 vs Night Owl"; from a challenge link,
    // who won: "You beat Night Owl by 1.23!" or "Night Owl still ahead by 0.50".
    void showRivalDifference(const GhostCtrl& raced);
    void showMedal();
    qv::TweenHandle medalPop_;
};
