#include "game/player/CameraLens.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "game/flow/MainCtrl.h"
#include "game/player/PlayerCtrl.h"
#include "game/stage/CableCtrl.h"
#include "game/stage/PowerTowerCtrl.h"
#include "game/stage/StageCtrl.h"

void CameraLens::start() {
    apply();
}

void CameraLens::lateUpdate() {
    apply();
}

void CameraLens::apply() {
    qv::Camera* lens = gameObject().getComponent<qv::Camera>();
    if (!lens) return;
    // Looked up quietly: a scene without the game controller gets the title's lens.
    if (!main_) main_ = qv::Ref<MainCtrl>(world().findObjectOfType<MainCtrl>());
    MainCtrl* main = main_.get();
    if (!main || main->isTitle)
        applyTitleLens(*lens);
    else
        applyPlayLens(*lens);
    // The runner's camera sets its focus on the root bone before the run
    // step and the jump's tweens move the runner on: the picture keeps the
    // root where it is drawn, this frame.
    if (!lens->focus() || !main || !main->stage) return;
    StageCtrl* stage = main->stage->getComponent<StageCtrl>();
    PlayerCtrl* runner =
        stage && stage->player ? stage->player->getComponent<PlayerCtrl>() : nullptr;
    if (runner && runner->playerModel && runner->human_root_m)
        lens->setFocus(runner->human_root_m->transform().position());
    // The cable where the runner will be in a little over a second: what
    // comes at it from there must be in the picture, also round a bend.
    lens->clearWayAhead();
    if (!runner || runner->dropFlg || main->isTitle || !runner->currentPowerTower) return;
    const int slot = runner->moveActiveCableIndex;
    auto place = stage->calcCableDistance2Percent(slot, runner->posDistance + kPlayWayAhead,
                                                  runner->currentPowerTower.get());
    auto* tower = place.tower ? place.tower->getComponent<PowerTowerCtrl>() : nullptr;
    if (!tower || slot < 0 || slot >= static_cast<int>(tower->cables.size())) return;
    const auto& cable = tower->cables[static_cast<size_t>(slot)];
    if (auto* c = cable ? cable->getComponent<CableCtrl>() : nullptr)
        lens->setWayAhead(c->calcCablePos(place.percent));
}

void CameraLens::applyTitleLens(qv::Camera& lens) {
    lens.fieldOfView = kTitleFieldOfView;
    lens.keepWidthBelow = 0.0f;
    lens.lensShift = qv::Vec2(0.0f);
    lens.keepFocusIn.reset();
    lens.keepWayAheadIn.reset();
}

void CameraLens::applyPlayLens(qv::Camera& lens) {
    lens.fieldOfView = kPlayFieldOfView;
    lens.keepWidthBelow = kPlayKeepWidthBelow;
    lens.lensShift = qv::Vec2(0.0f, kPlayShift);
    lens.keepFocusIn = kPlayFocusBox;
    lens.keepWayAheadIn = kPlayWayAheadBox;
    lens.maxShift = kPlayMaxShift;
}
