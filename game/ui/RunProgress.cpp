/*
 * Each late update reaches the runner and the goal tower through MainCtrl and its stage, turns the
 * run distance into a share and sizes the fill from it. A break in that chain leaves the share at
 * 0, an empty bar.
 */
#include "game/ui/RunProgress.h"

#include "engine/core/World.h"
#include "engine/ui/UiRect.h"
#include "game/flow/MainCtrl.h"
#include "game/player/PlayerCtrl.h"
#include "game/stage/PowerTowerCtrl.h"
#include "game/stage/StageCtrl.h"

#include <algorithm>

float RunProgress::share(float distance, float goal) {
    // Written as a negated test so that a NaN goal gives 0 too, before the division.
    if (!(goal > 0.0f)) return 0.0f;
    return std::clamp(distance / goal, 0.0f, 1.0f);
}

void RunProgress::lateUpdate() {
    qv::UiRect* bar = gameObject().getComponent<qv::UiRect>();
    qv::UiRect* rect = fill ? fill->getComponent<qv::UiRect>() : nullptr;
    if (!bar || !rect) return;
    MainCtrl* main = world().findObjectOfType<MainCtrl>();
    StageCtrl* stage = main && main->stage ? main->stage->getComponent<StageCtrl>() : nullptr;
    PlayerCtrl* runner =
        stage && stage->player ? stage->player->getComponent<PlayerCtrl>() : nullptr;
    float done = 0.0f;
    if (runner && stage->goalIndex >= 0 &&
        stage->goalIndex < static_cast<int>(stage->powerTowers.size())) {
        const auto& goal = stage->powerTowers[static_cast<size_t>(stage->goalIndex)];
        auto* tower = goal ? goal->getComponent<PowerTowerCtrl>() : nullptr;
        // A negative index would wrap to a huge size_t, so the single size test below rejects it
        // as well.
        const size_t slot = static_cast<size_t>(runner->moveActiveCableIndex);
        if (tower && slot < tower->distance.size())
            done = main->stageClearFlg ? 1.0f : share(runner->posDistance, tower->distance[slot]);
    }
    // The fill's centre moves with its width to keep the left end fixed: a bar 200 wide at share
    // 0.25 gets width 50, centred at 25.
    qv::Vec2 size = bar->sizeDelta;
    rect->place(qv::Vec2(0.0f, 0.5f), qv::Vec2(size.x * done * 0.5f, 0),
                qv::Vec2(size.x * done, size.y));
}
