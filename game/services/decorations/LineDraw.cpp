/*
 * Adds a line renderer with points in local space, so the line follows its object.
 */
#include "game/services/decorations/LineDraw.h"

#include "engine/core/GameObject.h"
#include "engine/render/LineRenderer.h"

void LineDraw::start() {
    auto& line = gameObject().addComponent<qv::LineRenderer>();
    line.useWorldSpace = false;
    line.setPositions({qv::Vec3(0, -1, 0), qv::Vec3(0, 1, 0)});
}
