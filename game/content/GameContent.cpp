#include "game/content/GameContent.h"

#include "engine/core/World.h"

bool registerGameContent(qv::World& world, const GameContentOptions&, std::string&) {
    world.registerScene(kGameSceneName, [](qv::World&) {});
    world.registerScene("UI_Scene", [](qv::World&) {});
    return true;
}
