#include "game/race/GhostCtrl.h"

#include "engine/anim/Animator.h"
#include "engine/core/World.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/flow/Common.h"
#include "game/flow/MainCtrl.h"
#include "game/flow/StageRecord.h"
#include "game/flow/TimeFormat.h"
#include "game/player/PlayerCtrl.h"
#include "game/race/GhostFile.h"
#include "game/race/RaceChoice.h"
#include "game/stage/PowerTowerCtrl.h"
#include "game/stage/StageCtrl.h"
#include "game/ui/StoreToggle.h"

#include <algorithm>
#include <cmath>

namespace {

// Samples are due on the 20 Hz grid; a frame this close to the mark counts.
constexpr float kSampleSlack = 1e-4f;

} // namespace

// ---------------------------------------------------------------- the setting

bool GhostCtrl::ghostEnabled(qv::World& world) {
    return StoreToggle::read(world.system<qv::KeyValueStore>(), kSettingKey, true);
}

// ---------------------------------------------------------------- set-up

void GhostCtrl::start() {
    MainCtrl* main = MainCtrl::Instance(world());
    StageCtrl* stage = gameObject().getComponent<StageCtrl>();
    if (!main || !stage || main->isTitle || stage->stageIndex < 0 || main->stages.empty()) return;
    active_ = true;
    templateIndex_ = stage->stageIndex % static_cast<int>(main->stages.size());
    recording_.stage = templateIndex_;
    enabled_ = ghostEnabled(world());
    if (enabled_) loadGhost(*main, *stage);
}

void GhostCtrl::loadGhost(MainCtrl&, StageCtrl&) {
    const RaceChoice* choice = RaceChoice::find(world());
    if (const RivalGhost* rival = choice ? choice->raceOn(templateIndex_) : nullptr) {
        best_ = rival->run;
        rivalName_ = rival->name;
        rivalChallenge_ = rival->challengeCode;
        racingRival_ = true;
        world().log().infof("ghost of stage {}: {}'s run of {:.2f} s", templateIndex_ + 1,
                            rivalName_, best_.clearTime);
    } else {
        std::optional<float> record =
            StageRecord::best(world().system<qv::KeyValueStore>(), templateIndex_);
        if (!GhostFile::load(world(), templateIndex_, record, best_)) return;
    }
    if (!ghostModel) {
        world().log().error("ghost: no model template to show the best run with");
        return;
    }
    hasGhost_ = true;
    qv::GameObject& figure = world().instantiate(ghostModel, qv::Vec3(0), qv::math::identity());
    figure.transform().setParent(&transform(), true);
    figure_ = qv::Ref<qv::GameObject>(&figure);
    // Where the hips sit in the figure's own frame: built at the origin
    // unturned, their world pose is that offset.
    if (qv::GameObject* hips = Common::FindDeep(figure, "Root_M")) {
        hipsOffset_ = hips->transform().position();
        hipsTurn_ = hips->transform().rotation();
    }
    if (auto* anim = figure.getComponentInChildren<qv::Animator>())
        animator_ = qv::Ref<qv::Animator>(anim);
    figure.setActive(false);
}

// ---------------------------------------------------------------- every frame

void GhostCtrl::lateUpdate() {
    if (!active_) return;
    MainCtrl* main = MainCtrl::Instance(world());
    StageCtrl* stage = gameObject().getComponent<StageCtrl>();
    if (!main || !stage) return;
    PlayerCtrl* runner = stage->player ? stage->player->getComponent<PlayerCtrl>() : nullptr;

    if (!main->inGameFlg && !main->stageClearFlg) {
        // Preparing (again, after a run that ended without the goal).
        playing_ = false;
    } else if (!playing_ && !main->stageClearFlg) {
        // Play has begun: a fresh recording, and the best run's tower times
        // on this stage's row.
        playing_ = true;
        complete_ = false;
        recording_.samples.clear();
        nextSample_ = 0.0f;
        PowerTowerCtrl* startTower = stage->startPowerTower
                                         ? stage->startPowerTower->getComponent<PowerTowerCtrl>()
                                         : nullptr;
        nextTower_ = startTower ? startTower->index + 1 : 1;
        bestTowerTimes_.clear();
        ghostClock_ = 0.0f;
        ghostHome_ = false;
        if (hasGhost_) {
            for (const auto& towerDistance : stage->accumulationDistance)
                bestTowerTimes_.push_back(best_.timeAtTower(towerDistance));
            if (racingRival_)
                world().log().tracef("ghost runs {}'s run of {:.2f} s", rivalName_,
                                     best_.clearTime);
            else
                world().log().tracef("ghost runs the best run of {:.2f} s", best_.clearTime);
        }
        hideSplit(*main);
    }
    if (playing_ && !complete_ && runner) record(*main, *stage, *runner);
    drawGhost(*main);
    if (splitUntil_ >= 0.0 && world().time().time >= splitUntil_) hideSplit(*main);
}

void GhostCtrl::record(MainCtrl& main, StageCtrl& stage, PlayerCtrl& runner) {
    // Between a fall's old model and the new one there are no hips to follow.
    if (!runner.human_root_m) return;
    bool goal = main.stageClearFlg;
    float now = main.currentTime;
    if (!goal && now < nextSample_ - kSampleSlack) return;

    GhostSample s;
    s.time = now;
    s.distance = runner.posDistance;
    s.hipsPosition = runner.human_root_m->transform().position();
    s.hipsRotation = runner.human_root_m->transform().rotation();
    s.slot = static_cast<uint8_t>(std::clamp(runner.moveActiveCableIndex, 0, 5));
    qv::Animator* anim = runner.animator.get();
    s.clip = anim && anim->enabled() ? GhostRun::clipOf(anim->currentStateName()) : GhostRun::Run;

    // The goal sample ends the run; one taken at the same clock gives way to it.
    if (goal && !recording_.samples.empty() && recording_.samples.back().time == now)
        recording_.samples.pop_back();
    if (!recording_.samples.empty()) towersPassed(stage, recording_.samples.back(), s, goal);
    recording_.add(s);
    while (nextSample_ <= now + kSampleSlack)
        nextSample_ += GhostRun::kSampleInterval;
    if (goal) {
        complete_ = true;
        recording_.clearTime = now;
    }
}

void GhostCtrl::towersPassed(StageCtrl& stage, const GhostSample& before, const GhostSample& after,
                             bool goal) {
    MainCtrl* main = MainCtrl::Instance(world());
    int last = std::min(stage.goalIndex, static_cast<int>(stage.accumulationDistance.size()) - 1);
    while (nextTower_ <= last) {
        auto t = GhostRun::crossing(before, after,
                                    stage.accumulationDistance[static_cast<size_t>(nextTower_)]);
        if (!t) break;
        size_t k = static_cast<size_t>(nextTower_);
        float runner = *t;
        bool known = k < bestTowerTimes_.size() && bestTowerTimes_[k].has_value();
        float best = known ? *bestTowerTimes_[k] : 0.0f;
        // At the goal both clocks stopped there: the split is the difference
        // of the clear times, as the clear view shows it.
        if (goal && nextTower_ == stage.goalIndex) {
            runner = after.time;
            best = best_.clearTime;
            known = true;
        }
        if (hasGhost_ && known && main) showSplit(*main, nextTower_, runner - best);
        ++nextTower_;
    }
}

void GhostCtrl::showSplit(MainCtrl& main, int tower, float difference) {
    std::string text = formatTimeDifference(difference);
    if (racingRival_) {
        world().log().infof("split at tower {}: {} vs {}", tower, text, rivalName_);
        text += " vs " + rivalName_;
    } else {
        world().log().infof("split at tower {}: {}", tower, text);
    }
    if (!main.splitText) return;
    if (auto* ui = main.splitText->getComponent<qv::UiText>()) {
        ui->text = text;
        ui->color = timeDifferenceColor(difference);
        // A rival's name makes the line long: smaller type on a wider plate.
        ui->fontSize = racingRival_ ? 28.0f : 40.0f;
    }
    if (auto* rect = main.splitText->getComponent<qv::UiRect>())
        rect->sizeDelta.x = racingRival_ ? 400.0f : 240.0f;
    main.splitText->setActive(true);
    splitUntil_ = world().time().time + kSplitSeconds;
}

void GhostCtrl::hideSplit(MainCtrl& main) {
    if (main.splitText) main.splitText->setActive(false);
    splitUntil_ = -1.0;
}

void GhostCtrl::drawGhost(MainCtrl& main) {
    qv::GameObject* figure = figure_.get();
    if (!figure) return;
    if (!playing_) {
        if (figure->activeSelf()) figure->setActive(false);
        return;
    }
    // In step with the play clock; once the runner is home the clock stops,
    // and the ghost runs on by game time (still standing while paused) to its own goal.
    if (!main.stageClearFlg)
        ghostClock_ = main.currentTime;
    else
        ghostClock_ += world().time().deltaTime;
    if (ghostClock_ >= best_.clearTime && !ghostHome_) {
        ghostHome_ = true;
        world().log().tracef("ghost at its goal: {:.2f} s", best_.clearTime);
    }
    auto pose = best_.poseAt(std::min(ghostClock_, best_.clearTime));
    if (!pose) return;
    if (!figure->activeSelf()) figure->setActive(true);

    // The figure's root placed so that its hips take the recorded pose.
    qv::Quat turn = pose->hipsRotation * glm::inverse(hipsTurn_);
    figure->transform().setPosition(pose->hipsPosition - turn * hipsOffset_);
    figure->transform().setRotation(turn);

    if (pose->clip != shownClip_) {
        shownClip_ = pose->clip;
        std::string_view trigger = GhostRun::triggerOf(static_cast<GhostRun::Clip>(pose->clip));
        if (animator_ && !trigger.empty()) animator_->setTrigger(trigger);
    }
}

// ---------------------------------------------------------------- keeping the run

bool GhostCtrl::saveRecording(int stage) {
    if (!complete_ || recording_.samples.empty()) {
        world().log().error("ghost not saved: the run was not recorded to the goal");
        return false;
    }
    GhostRun run = recording_;
    run.stage = stage;
    return GhostFile::save(world(), run);
}
