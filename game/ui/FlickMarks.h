#pragma once
// What the runner shows of a flick, drawn in the scene and never read by the
// run: while a flick is being made, a band of light on the cable it would
// land on and an arrow over the landing point (the runner works both out as
// its jump would, from the direction and length of the drag so far); a flick
// the runner cannot take (no cable that way, in the air, shocked) puts a
// small red cross over its head that pops in, shakes and fades.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "game/player/PlayerCtrl.h"

#include <optional>

class FlickMarks : public qv::Component {
public:
    static constexpr float kCrossSeconds = 0.45f;

    qv::Ref<qv::GameObject> runner; // the stage's player object
    qv::Ref<qv::GameObject> band;   // a line renderer laid along the landing cable
    qv::Ref<qv::GameObject> arrow;  // hovers over the landing point
    qv::Ref<qv::GameObject> cross;  // the sign of a flick gone nowhere

    void lateUpdate() override;

    // What is shown this frame.
    const std::optional<PlayerCtrl::FlickAim>& aim() const { return aim_; }
    bool crossShown() const { return crossAge_ >= 0.0f; }

private:
    void showAim(PlayerCtrl& runner, qv::Vec3 eye);
    void showCross(PlayerCtrl& runner, qv::Vec3 eye, float dt);

    std::optional<PlayerCtrl::FlickAim> aim_;
    int blocksSeen_ = 0;
    float crossAge_ = -1.0f; // seconds since the last flick gone nowhere; below 0: none
    float clock_ = 0.0f;     // for the arrow's bob
    qv::Ref<qv::GameObject> model_, head_; // the runner's model and its head bone
};
