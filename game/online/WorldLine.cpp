/*
 * Shows the world line for the stage just cleared. The StageClear message picks the stage, and
 * from then on update() asks the online service for its line in each frame, so that the text
 * follows the server's answers without any callback. Stage 0 keeps update() idle.
 */
#include "game/online/WorldLine.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiText.h"
#include "game/flow/MainCtrl.h"
#include "game/flow/Messages.h"
#include "game/flow/StageRecord.h"
#include "game/online/OnlineService.h"
#include "game/stage/StageCtrl.h"

void WorldLine::onEnable() {
    world().bus().subscribe<StageClear>(this, &WorldLine::OnReceive_StageClear);
}

void WorldLine::onDisable() {
    world().bus().unsubscribe<StageClear>(this, &WorldLine::OnReceive_StageClear);
}

void WorldLine::OnReceive_StageClear() {
    // Reset first, so that the early return below leaves no earlier stage for update() to go on
    // showing.
    stage_ = 0;
    OnlineService* online = OnlineService::find(world());
    MainCtrl* main = MainCtrl::Instance(world());
    StageCtrl* stage = StageCtrl::current(world());
    if (!online || !main || !stage || main->stages.empty()) {
        show({});
        return;
    }
    // The index wraps round the stage list: with 3 stages, index 4 gives k = 1 and so stage 2.
    const int k = stage->stageIndex % static_cast<int>(main->stages.size());
    stage_ = k + 1;
    // A new best goes to the server once the game has kept it (next frame);
    // until then the line already says what is coming.
    qv::KeyValueStore& store = world().system<qv::KeyValueStore>();
    if (StageRecord::beats(main->currentTime, store, k)) online->expectBest(stage_);
    show(online->worldLine(stage_));
}

void WorldLine::update() {
    if (stage_ == 0) return;
    OnlineService* online = OnlineService::find(world());
    show(online ? online->worldLine(stage_) : std::string());
}

void WorldLine::show(const std::string& line) {
    if (qv::UiText* t = text.get(); t && t->text != line) t->text = line;
    // The two are equal just when the plate is wrong: active with an empty line, or hidden with a
    // text.
    if (plate && plate->activeSelf() == line.empty()) plate->setActive(!line.empty());
}
