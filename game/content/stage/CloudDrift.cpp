/*
 * Carries a cloud along by wind times frame time and wraps it on the wind's axis.
 */
#include "game/content/stage/CloudDrift.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

void CloudDrift::lateUpdate() {
    qv::Vec3 p = transform().position() + wind * world().time().deltaTime;
    const float speed = glm::length(wind);
    if (speed > 1e-6f) {
        const qv::Vec3 along = wind / speed;
        const float past = glm::dot(p - middle, along);
        // Subtracting the whole band keeps any overshoot: 503 becomes -497.
        if (past > reach) p -= along * (2.0f * reach);
    }
    transform().setPosition(p);
}
