#pragma once
// Sits on the camera object and sets its lens for what is on screen; it
// never moves or turns the camera.
//
// The title keeps a plain lens (its logo hangs in front of the camera). In
// play the camera rides just behind the runner, so the lens is wide: the
// runner and the neighbouring cables stay in the picture through the
// jumps, and a phone taller than 9:16 sees as far to the sides as a 9:16
// one. A shift lens shows the runner in the lower part of the picture with
// the cable ahead above it, and when a jump outruns the camera's turn the
// picture slides with the runner rather than lose it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/render/Camera.h"

class MainCtrl;

class CameraLens : public qv::Component {
public:
    static constexpr float kTitleFieldOfView = 60.0f;
    static constexpr float kPlayFieldOfView = 70.0f; // vertical at 9:16 and wider
    static constexpr float kPlayKeepWidthBelow = 9.0f / 16.0f;
    static constexpr float kPlayShift = 0.25f; // half-heights: the runner shows this far low
    // Where the runner's root stays, in half-screens from the middle.
    static constexpr qv::Camera::Box kPlayFocusBox{-0.6f, 0.6f, -0.75f, 0.55f};
    static constexpr float kPlayMaxShift = 1.6f;
    // The cable this far ahead of the runner (about 1.2 s at run speed) stays
    // inside this wider box, as far as the runner's box allows.
    static constexpr float kPlayWayAhead = 7.0f;
    static constexpr qv::Camera::Box kPlayWayAheadBox{-0.85f, 0.85f, -0.9f, 0.85f};

    void start() override;
    void lateUpdate() override;

    // The two lenses, for a camera of any scene.
    static void applyTitleLens(qv::Camera& lens);
    static void applyPlayLens(qv::Camera& lens);

private:
    void apply();
    qv::Ref<MainCtrl> main_;
};
