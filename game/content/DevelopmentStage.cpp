#include "game/content/DevelopmentStage.h"

#include "engine/core/World.h"

bool developmentStartStage(qv::World& world, int stageNumber) {
    world.log().warningf("--stage {}: stage buttons are not built yet", stageNumber);
    return true;
}
