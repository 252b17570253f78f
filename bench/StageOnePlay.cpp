/*
 * Boots the game scene in the given world and ticks it at a fixed 1/60 s through the stage press,
 * the wait for play and the settling.
 */
#include "StageOnePlay.h"

#include "engine/core/World.h"
#include "game/content/GameContent.h"
#include "game/flow/MainCtrl.h"
#include "game/services/devtools/DevelopmentStage.h"

MainCtrl* startStageOnePlay(qv::World& world) {
    constexpr float kDt = 1.0f / 60;
    std::string error;
    if (!registerGameContent(world, GameContentOptions{}, error)) return nullptr;
    world.loadSceneNow(kGameSceneName);
    MainCtrl* main = world.findObjectOfType<MainCtrl>();
    if (!main) return nullptr;
    for (int i = 0; i < 60 && !developmentStartStage(world, 1); ++i)
        world.tick(kDt);
    // The wait is bounded at 600 ticks, ten game seconds.
    for (int i = 0; i < 600 && !(main->stage && main->inGameFlg); ++i)
        world.tick(kDt);
    if (!main->inGameFlg) return nullptr;
    for (int i = 0; i < 60; ++i)
        world.tick(kDt);
    return main;
}
