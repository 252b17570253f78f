/*
 * Builds tweens and moves the started ones forward once per frame. value() and shakeRotation()
 * pass their tween straight to play(), while localMove() and localRotate() configure one and
 * return it unstarted. Started tweens wait in incoming_ until frameStep() moves them to running_,
 * advances them and drops those that are over.
 */
#include "engine/tween/TweenSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"

namespace qv {

TweenHandle TweenSystem::value(const Object* owner, float from, float to, float duration,
                               std::function<void(float)> onUpdate,
                               std::function<void()> onComplete, Ease ease) {
    auto t = std::make_shared<ValueTween>();
    t->from = from;
    t->to = to;
    t->duration_ = duration;
    t->ease_ = ease;
    t->onUpdate = std::move(onUpdate);
    t->onComplete_ = std::move(onComplete);
    t->setTarget(owner);
    return play(std::move(t));
}

std::shared_ptr<LocalMoveTween> TweenSystem::localMove(Transform& tr, Vec3 end, float duration,
                                                       float delay) {
    auto t = std::make_shared<LocalMoveTween>(tr, end);
    t->duration_ = duration;
    t->delay_ = delay;
    t->setTarget(&tr.gameObject());
    return t;
}

std::shared_ptr<LocalRotateTween> TweenSystem::localRotate(Transform& tr, Vec3 endEuler,
                                                           float duration, float delay) {
    auto t = std::make_shared<LocalRotateTween>(tr, math::euler(endEuler));
    t->duration_ = duration;
    t->delay_ = delay;
    t->setTarget(&tr.gameObject());
    return t;
}

TweenHandle TweenSystem::play(std::shared_ptr<Tween> t) {
    // The handle is made first, because the push below moves `t` away.
    TweenHandle h(t);
    incoming_.push_back(std::move(t));
    return h;
}

// The odd multiplier spreads neighbouring counter values over 32 bits: count 1 seeds 2654435761,
// count 2 wraps round to 1013904226.
TweenHandle TweenSystem::shakeRotation(Transform& tr, float duration, Vec3 strength, int vibrato,
                                       float randomness, bool fadeOut) {
    // Shakes draw from a private counter, not the world's generator: the game
    // re-seeds that one for its placements and a shake must not disturb them.
    auto t = std::make_shared<ShakeRotationTween>(tr, strength, vibrato, randomness, fadeOut,
                                                  shakeSeed_++ * 2654435761u);
    t->duration_ = duration;
    t->ease_ = Ease::Linear;
    t->setTarget(&tr.gameObject());
    return play(std::move(t));
}

void TweenSystem::frameStep(float dt) {
    for (auto& t : incoming_)
        running_.push_back(std::move(t));
    incoming_.clear();
    // A callback may start tweens (they go to incoming_) or kill any tween.
    size_t n = running_.size();
    for (size_t i = 0; i < n; ++i) {
        std::shared_ptr<Tween> t = running_[i];
        if (!t->advance(dt)) t->kill();
    }
    // Removal waits until the loop is over, since erasing inside it would shift the tweens still
    // to be advanced.
    std::erase_if(running_,
                  [](const std::shared_ptr<Tween>& t) { return t->killed() || t->finished(); });
}

} // namespace qv
