#include "game/content/GameContent.h"

#include "engine/core/World.h"
#include "game/content/GameScene.h"

bool registerGameContent(qv::World& world, const GameContentOptions&, std::string&) {
    // The controller's stage templates. Stand-ins until the stages are read
    // from the stage files: the title stage, then the three play stages.
    qv::Template titleStage = placeholderStage("TitleStage");
    std::vector<qv::Template> stages{placeholderStage("Stage1"), placeholderStage("Stage2"),
                                     placeholderStage("Stage3")};

    world.registerScene(kGameSceneName, [titleStage, stages](qv::World& w) {
        buildGameScene(w, titleStage, stages);
    });
    world.registerScene("UI_Scene", [](qv::World&) {});
    return true;
}
