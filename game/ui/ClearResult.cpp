/*
 * Turns a StageClear message into the lines of the clear view. The handler compares the run's time
 * with the stored best, fills the time, best, badge, difference and medal lines in one pass, and
 * leaves the new-best sound and the medal's pop to delayed routines. When a named rival's ghost
 * was raced, showRivalDifference writes the difference line in place of the comparison with the
 * best. Text, badge and sound references are tested before use, so a scene without one still fills
 * the others.
 */
#include "game/ui/ClearResult.h"

#include "engine/core/World.h"
#include "engine/store/KeyValueStore.h"
#include "engine/tween/TweenSystem.h"
#include "engine/ui/UiText.h"
#include "game/flow/Common.h"
#include "game/flow/MainCtrl.h"
#include "game/flow/Messages.h"
#include "game/flow/StageRecord.h"
#include "game/flow/TimeFormat.h"
#include "game/race/GhostCtrl.h"
#include "game/stage/StageCtrl.h"
#include "game/ui/MedalLook.h"
#include "game/ui/SoundCues.h"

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
    if (!main || !stage || main->stages.empty()) return;
    // stageIndex is not reduced to the stage list, so it wraps here: with 5 stages, index 7 uses
    // the record and medal times of stage 2.
    int k = stage->stageIndex % static_cast<int>(main->stages.size());
    qv::KeyValueStore& store = world().system<qv::KeyValueStore>();
    clearTime = main->currentTime;
    previousBest = StageRecord::best(store, k);
    newBest = StageRecord::beats(clearTime, store, k);

    // A stored best that is infinite or NaN counts as none: a new best over it reads FIRST CLEAR,
    // and no difference is worked out.
    const bool oldBest = previousBest && std::isfinite(*previousBest);
    if (qv::UiText* t = timeText.get()) t->text = formatTime(clearTime);
    // A new best is this run's time, already on the line above: the line
    // under it shows the best it beat instead (a first clear has none).
    if (qv::UiText* t = bestText.get()) {
        if (newBest)
            t->text = oldBest ? "OLD BEST  " + formatTime(*previousBest) : "FIRST CLEAR";
        else
            t->text = "BEST  " + formatTime(previousBest.value_or(clearTime));
    }
    if (newBestBadge) newBestBadge->setActive(newBest);

    const GhostCtrl* raced = stage->gameObject().getComponent<GhostCtrl>();
    // Both the name and the ghost are needed, because showRivalDifference dereferences them
    // without a check.
    if (raced && raced->rivalName() && raced->ghost()) {
        showRivalDifference(*raced);
    } else {
        std::optional<float> difference;
        if (oldBest) difference = clearTime - *previousBest;
        std::string shown = difference ? formatTimeDifference(*difference) : std::string();
        world().log().infof("clear difference {}",
                            difference ? shown : std::string("(first clear)"));
        if (qv::UiText* t = differenceText.get()) {
            t->text = !difference ? std::string() : shown + (newBest ? " vs old best" : " vs best");
            if (difference) t->color = timeDifferenceColor(*difference);
        }
    }

    // The clear's cue at once, the new best's as the card settles.
    if (SoundCues* cues = SoundCues::instance.get()) cues->play(SoundCues::Clear);
    if (newBest)
        startRoutine(Common::DelayMethod(kNewBestDelay, [] {
            if (SoundCues* cues = SoundCues::instance.get()) cues->play(SoundCues::NewBest);
        }));

    std::optional<MedalTimes> times = main->medalTimes(k);
    medal = times ? StageMedal::earned(clearTime, *times) : StageMedal::None;
    // A pop still running from an earlier clear would go on writing the scale and override the one
    // set below.
    medalPop_.kill();
    if (qv::UiText* t = medalText.get()) {
        t->text = !times ? std::string()
                  : medal != StageMedal::None
                      ? StageMedal::text(medal, *times)
                      : "next: " + StageMedal::text(StageMedal::Bronze, *times);
        t->color = medalColor(medal);
        // A won medal starts at scale 0 and stays invisible until showMedal grows it; the "next:"
        // line has no pop, so it gets full size at once.
        t->gameObject().transform().setLocalScale(qv::Vec3(medal != StageMedal::None ? 0 : 1));
    }
    if (medal != StageMedal::None) {
        world().log().tracef("medal won: {}", StageMedal::text(medal, *times));
        startRoutine(Common::DelayMethod(kMedalDelay, [this] { showMedal(); }));
    }
}

void ClearResult::showRivalDifference(const GhostCtrl& raced) {
    const std::string& name = *raced.rivalName();
    float difference = clearTime - raced.ghost()->clearTime;
    std::string shown = formatTimeDifference(difference);
    std::string line = shown + " vs " + name;
    world().log().infof("clear difference {} vs {}", shown, name);
    if (!raced.rivalChallenge().empty()) {
        // A friend's challenge says who won.
        std::string by = shown;
        // The sentence already says who was ahead, so "-1.23" loses its sign and reads "by 1.23".
        if (!by.empty() && (by[0] == '+' || by[0] == '-')) by.erase(0, 1);
        // The tie is judged on the formatted text and before the sign, so a gap too small to show,
        // written as 0.00, is not announced as a win or a loss.
        line = shown == "0.00"  ? "A tie with " + name
               : difference < 0 ? "You beat " + name + " by " + by + "!"
                                : name + " still ahead by " + by;
        world().log().infof("challenge {}: {}", raced.rivalChallenge(), line);
    }
    if (qv::UiText* t = differenceText.get()) {
        t->text = line;
        t->color = timeDifferenceColor(difference);
    }
}

void ClearResult::showMedal() {
    qv::UiText* t = medalText.get();
    if (!t) return;
    qv::Transform& line = t->gameObject().transform();
    // OutBack carries the scale a little past 1 before it settles. The lambda holds the transform
    // by reference, so the tween must not outlive the text's object.
    medalPop_ = world().system<qv::TweenSystem>().value(
        &t->gameObject(), 0.0f, 1.0f, kMedalPop,
        [&line](float v) { line.setLocalScale(qv::Vec3(v, v, 1)); }, {}, qv::Ease::OutBack);
    if (SoundCues* cues = SoundCues::instance.get()) cues->play(SoundCues::Medal);
}
