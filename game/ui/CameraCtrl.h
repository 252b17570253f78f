#pragma once
// Sits on the camera object. The runner's camera writes the direction of the
// camera's last movement here every frame as two angles, which the speed
// lines turn along; a shock shakes the camera.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"

class CameraCtrl : public qv::Component {
public:
    qv::Ref<qv::GameObject> mainCamera; // the object that is shaken
    float angleX = 0.0f;                // tilt of the last movement, degrees
    float angleY = 0.0f;                // heading of the last movement, degrees

    // One rotation shake of mainCamera (1.5 s, 5 degrees on every axis, dying down).
    void ShakeRotation();
};
