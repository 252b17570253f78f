#pragma once
// The eye of the scene: its object's transform gives position and facing
// (+Z forward); a perspective lens with a vertical field of view and clip
// planes. The renderer draws through the first enabled camera it finds.
//
// The lens only decides what part of the view reaches the picture, never
// where the camera is or looks:
//   - keepWidthBelow: on screens narrower than this width / height, the
//     horizontal angle stays what it is at that shape and the vertical one
//     opens up instead (a tall phone sees as much to the sides as a 9:16 one);
//   - lensShift: the picture's window slides off the centre (a shift lens),
//     say to show the subject low with the way ahead above it;
//   - keepFocusIn: a box of the picture (half-screens from the middle) that
//     the focus stays inside: when the subject would leave it, the window
//     slides on just far enough, at most maxShift half-screens;
//   - keepWayAheadIn: a wider box for a second point, where the subject is
//     going, kept in the picture as far as the focus's box allows.
#include "engine/core/Component.h"
#include "engine/render/CameraView.h"

#include <optional>

namespace qv {

class Camera : public Component {
public:
    float fieldOfView = 60.0f; // vertical, degrees (at keepWidthBelow and wider)
    float nearClip = 0.3f;
    float farClip = 1000.0f;
    float keepWidthBelow = 0.0f; // width / height; 0: the vertical angle always holds
    Vec2 lensShift{0, 0};        // half-screens, y up: positive y shows the axis lower
    struct Box {
        float left = -1, right = 1, bottom = -1, top = 1; // half-screens from the middle
    };
    std::optional<Box> keepFocusIn;
    float maxShift = 1.0f;
    // A second, wider box for the way ahead (setWayAhead): the picture slides
    // on to keep that point in it too, as far as the focus's box allows.
    std::optional<Box> keepWayAheadIn;

    // What the view is about, in world space: the subject the camera follows.
    // Materials with a ViewFade thin out what comes between the camera and it
    // (see ViewFade.h). Set it every frame the subject moves; without one only
    // the fades near the camera apply.
    void setFocus(Vec3 worldPoint) { focus_ = worldPoint; }
    void clearFocus() { focus_.reset(); }
    std::optional<Vec3> focus() const { return focus_; }
    // Where the subject is heading: materials with a ViewFade's aroundAhead
    // open a window onto it through whatever of them is in the way.
    void setAhead(Vec3 worldPoint) { ahead_ = worldPoint; }
    void clearAhead() { ahead_.reset(); }
    std::optional<Vec3> ahead() const { return ahead_; }
    // Where the subject is going further on, for keepWayAheadIn.
    void setWayAhead(Vec3 worldPoint) { wayAhead_ = worldPoint; }
    void clearWayAhead() { wayAhead_.reset(); }

    // The vertical field of view used on a screen of this width / height.
    float verticalFieldOfView(float aspect) const;

    // The matrices for a viewport with this width / height ratio.
    CameraView view(float aspect) const;

private:
    std::optional<Vec3> focus_;
    std::optional<Vec3> ahead_;
    std::optional<Vec3> wayAhead_;
};

} // namespace qv
