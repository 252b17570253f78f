/*
 * Adds each frame's share of the turn to a wrapped angle about z.
 */
#include "game/content/stage/Spin.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

void Spin::lateUpdate() {
    angle_ = qv::math::wrapDegrees(angle_ + degreesPerSecond * world().time().deltaTime);
    transform().setLocalRotation(qv::math::euler(0, 0, angle_));
}
