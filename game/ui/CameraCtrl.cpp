/*
 * Hands the shake to the tween system, so nothing here has to run per frame.
 */
#include "game/ui/CameraCtrl.h"

#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"

void CameraCtrl::ShakeRotation() {
    if (!mainCamera) return;
    world().system<qv::TweenSystem>().shakeRotation(mainCamera->transform(), 1.5f,
                                                    qv::Vec3(5, 5, 5), 10, 90.0f, true);
}
