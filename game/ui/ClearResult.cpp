/*
 * Listens for StageClear while enabled, compares the run's time with the stored record and fills
 * in the result texts. It only reads the store, and keeps the compared values in its fields.
 */
#include "game/ui/ClearResult.h"

#include "engine/core/World.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiText.h"
#include "game/flow/MainCtrl.h"
#include "game/flow/Messages.h"
#include "game/flow/StageRecord.h"
#include "game/flow/TimeFormat.h"
#include "game/stage/StageCtrl.h"

#include <cmath>

void ClearResult::onEnable() {
    world().bus().subscribe<StageClear>(this, &ClearResult::OnReceive_StageClear);
}

void ClearResult::onDisable() {
    world().bus().unsubscribe<StageClear>(this, &ClearResult::OnReceive_StageClear);
}

void ClearResult::OnReceive_StageClear() {
    MainCtrl* main = MainCtrl::Instance(world());
    StageCtrl* stage = StageCtrl::current(world());
    // The empty check also protects the modulo below from dividing by zero.
    if (!main || !stage || main->stages.empty()) return;
    // The stage index is not reduced, so with three stages index 4 uses record 1.
    int k = stage->stageIndex % static_cast<int>(main->stages.size());
    qv::KeyValueStore& store = world().system<qv::KeyValueStore>();
    clearTime = main->currentTime;
    previousBest = StageRecord::best(store, k);
    newBest = StageRecord::beats(clearTime, store, k);

    // On a new best the store still holds the old time, so this run's time is shown instead.
    std::optional<float> best = newBest ? std::optional<float>(clearTime) : previousBest;
    if (qv::UiText* t = timeText.get()) t->text = formatTime(clearTime);
    if (qv::UiText* t = bestText.get()) t->text = "BEST  " + formatTime(best.value_or(clearTime));
    if (newBestBadge) newBestBadge->setActive(newBest);

    std::optional<float> difference;
    // A stored best that is not finite counts as none, and the difference line stays empty. A run
    // of 58.77 against 60.00 gives -1.23.
    if (previousBest && std::isfinite(*previousBest)) difference = clearTime - *previousBest;
    std::string shown = difference ? formatTimeDifference(*difference) : std::string();
    world().log().infof("clear difference {}", difference ? shown : std::string("(first clear)"));
    if (qv::UiText* t = differenceText.get()) {
        t->text = difference ? shown + " vs best" : std::string();
        if (difference) t->color = timeDifferenceColor(*difference);
    }
}
