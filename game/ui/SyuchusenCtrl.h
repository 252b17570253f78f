#pragma once
// The speed-lines overlay: SYUCHUSEN_PARTS_NUM radial lines shown while the
// runner goes fast. Its own transform is the root of the lines; the root's
// scale switches them on (one) and off (zero), nothing else does.
//
// Every frame, shown or hidden, the root turns along the camera's travel
// (the two angles the runner's camera writes on its CameraCtrl) and every
// line is put at a fresh random depth along the root's z axis, turned to a
// fresh random angle about it, which makes them flicker.
//
// Others reach the one instance through SyuchusenCtrl::Instance(world).
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "game/flow/SingletonMonoBehaviour.h"

#include <vector>

class SyuchusenCtrl : public SingletonMonoBehaviour<SyuchusenCtrl> {
public:
    // ---- Set in the scene
    qv::Ref<qv::GameObject> mainCamera; // carries the CameraCtrl with the travel angles
    qv::Template syuchusenPartPrefab;   // one speed line

    // ---- Run time
    std::vector<qv::Ref<qv::GameObject>> syuchusenParts; // made before the first frame
    float xBuf = 0.0f;                                   // last pitch of the root, degrees
    float yBuf = 0.0f;                                   // last yaw of the root, degrees

    // Makes the lines under the root and hides them.
    void start() override;
    void update() override;

    // Shows the lines (true) or hides them (false), at once.
    void setActive(bool flg);

private:
    bool warnedNoCamera_ = false;
};
