#include "game/ui/SyuchusenCtrl.h"

#include "engine/core/Transform.h"

void SyuchusenCtrl::setActive(bool flg) {
    transform().setLocalScale(flg ? qv::Vec3(1, 1, 1) : qv::Vec3(0, 0, 0));
}
