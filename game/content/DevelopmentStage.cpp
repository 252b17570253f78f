#include "game/content/DevelopmentStage.h"

#include "engine/core/World.h"
#include "game/ui/UIManager.h"

bool developmentStartStage(qv::World& world, int stageNumber) {
    UIManager* ui = UIManager::instance.get();
    // The UI scene's manager sets itself up before its first frame.
    if (!ui || !ui->isActiveAndEnabled()) return false;
    world.log().infof("--stage {}: pressing stage button {}", stageNumber, stageNumber);
    ui->PushStageButton(stageNumber);
    return true;
}
