#pragma once
// Plays one view's transitions: drives its visibility v from where it stands
// towards 1 (show) or 0 (hide) and applies v to the objects. The fade goes
// on a UiGroup of the fading object (added if missing); slides and pops go on
// the moving object's UiRect position and local scale, which return to their
// resting values whenever the view is fully shown or hidden.
//
// A transition started in frame N first advances in frame N + 1, so that
// "it has come up" is never reported in the frame that asked for it. One
// that starts halfway (a show interrupting a hide) takes the matching part
// of its duration.
#include "engine/core/Ref.h"
#include "engine/math/Math.h"
#include "engine/ui/UiTransitionStyle.h"

#include <cstdint>

namespace qv {

class GameObject;
class UiGroup;
class UiRect;

class UiTransitionPlayer {
public:
    // The object whose alpha fades and the one that slides or pops (often the same).
    void bind(GameObject& fading, GameObject& moving);

    // Starts towards shown (true) or hidden, from the current visibility.
    void play(bool show, const UiTransitionStyle& style, uint64_t frame);
    // Advances by dt seconds in frame `frame`; true in the call that finishes.
    bool advance(float dt, uint64_t frame);
    // Jumps to fully shown or hidden, stopping any transition.
    void jump(bool shown);

    bool running() const { return running_; }
    float visibility() const { return visibility_; }

private:
    void apply(float v);
    void captureRest();

    Ref<UiGroup> group_;
    Ref<UiRect> rect_;
    Ref<GameObject> moving_;
    Vec2 restPosition_{0, 0};
    Vec3 restScale_{1, 1, 1};
    bool restKnown_ = false;

    UiTransitionStyle style_;
    bool showing_ = false;
    bool running_ = false;
    float from_ = 0.0f;    // visibility when the transition began
    float span_ = 0.0f;    // seconds this transition lasts
    float elapsed_ = 0.0f; // seconds advanced so far
    uint64_t startFrame_ = 0;
    float visibility_ = 0.0f;
};

} // namespace qv
