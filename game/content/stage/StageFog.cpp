/*
 * Copies its fog into the render system's shared settings at start.
 */
#include "game/content/stage/StageFog.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

void StageFog::start() {
    world().system<qv::RenderSystem>().settings().fog = fog;
}
