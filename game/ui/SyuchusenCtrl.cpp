/*
 * Makes a fixed set of line objects once, then each frame aims their shared root and scatters them
 * beneath it. The lines are placed in the root's local space, so update needs a single rotation to
 * aim them, and setActive can hide or show them through the root without stopping update.
 */
#include "game/ui/SyuchusenCtrl.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "game/flow/Common.h"
#include "game/ui/CameraCtrl.h"

void SyuchusenCtrl::start() {
    syuchusenParts.assign(Common::SYUCHUSEN_PARTS_NUM, qv::Ref<qv::GameObject>());
    if (!syuchusenPartPrefab)
        world().log().warning("SyuchusenCtrl: no speed-line template; the overlay has no lines");
    // Without a template the slots stay empty, and update passes over them.
    for (auto& part : syuchusenParts) {
        if (!syuchusenPartPrefab) break;
        qv::GameObject& line = world().instantiate(syuchusenPartPrefab);
        line.transform().setParent(&transform());
        part = &line;
    }
    transform().setLocalScale(qv::Vec3(0, 0, 0));
}

void SyuchusenCtrl::update() {
    CameraCtrl* cam = mainCamera ? mainCamera->getComponent<CameraCtrl>() : nullptr;
    if (cam) {
        // +270 and +180 turn the travel angles (both -180 when the camera
        // stands still) into a root whose z axis points along the travel.
        xBuf = cam->angleX + 270.0f;
        yBuf = cam->angleY + 180.0f;
        transform().setEulerAngles(qv::Vec3(xBuf, yBuf, 0.0f));
    } else if (!warnedNoCamera_) {
        // Set on the first miss, so a scene without the camera logs one warning and not one per
        // frame.
        warnedNoCamera_ = true;
        world().log().warning(
            "SyuchusenCtrl: no camera with a CameraCtrl; the lines stay unturned");
    }

    qv::Random& rnd = world().random();
    for (auto& part : syuchusenParts) {
        qv::GameObject* line = part.get();
        if (!line) continue;
        line->transform().setLocalPosition(qv::Vec3(0, 0, rnd.rangeFloat(0.2f, 0.7f)));
        line->transform().setLocalRotation(
            qv::math::angleAxis(rnd.rangeFloat(0.0f, 360.0f), qv::Vec3(0, 0, 1)));
    }
}

void SyuchusenCtrl::setActive(bool flg) {
    transform().setLocalScale(flg ? qv::Vec3(1, 1, 1) : qv::Vec3(0, 0, 0));
}
