/*
 * Writes a stage-clear event as one log line, with the caller's name and value and fixed
 * parameters.
 */
#include "game/services/FacebookCtrl.h"

#include "engine/core/World.h"

void FacebookCtrl::SendEvent_StageClear(qv::World& world, const std::string& name, float num) {
    world.log().infof("app event {} {} (fb_content_id=stage_clear, fb_description=clear stage "
                      "index., fb_success=1)",
                      name, num);
}
