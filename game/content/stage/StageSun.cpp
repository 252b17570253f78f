/*
 * Copies the component's direction, colour and intensity into the render system's settings at
 * start.
 */
#include "game/content/stage/StageSun.h"

#include "engine/core/World.h"
#include "engine/render/RenderSystem.h"

void StageSun::start() {
    qv::RenderSettings& s = world().system<qv::RenderSystem>().settings();
    s.sunDirection = direction;
    s.sunColor = color;
    s.sunIntensity = intensity;
}
