/*
 * Zeroes pitch and roll, keeps the yaw, then lowers the house along its parent's y axis.
 */
#include "game/services/decorations/HouseCtrl.h"

#include "engine/core/Transform.h"

void HouseCtrl::start() {
    float yaw = transform().eulerAngles().y;
    transform().setEulerAngles(qv::Vec3(0, yaw, 0));
    qv::Vec3 p = transform().localPosition();
    transform().setLocalPosition(qv::Vec3(p.x, p.y - 0.6f, p.z));
}
