#pragma once
// The tweening facility. Tweens advance with the scaled frame time after the
// waiting routines (so time scale 0 stops them), and stop themselves when
// their target object is gone.
//
//   auto& tweens = world.system<TweenSystem>();
//   tweens.value(this, 0.0f, 1.0f, 0.5f, [&](float v) { ... }, [&] { ... });
//   auto seq = tweens.sequence();
//   seq->append(tweens.localMove(t, {0, 0, 0}, 1.2f)).join(tweens.localRotate(t, {0, 0, 0}, 1.2f));
//   TweenHandle h = tweens.play(seq);  ...  h.kill();
#include "engine/core/WorldSystem.h"
#include "engine/tween/Tween.h"

#include <memory>
#include <vector>

namespace qv {

class World;

class TweenSystem final : public WorldSystem {
public:
    explicit TweenSystem(World& world) : world_(&world) {}

    // From `from` to `to` over `duration` seconds; onUpdate gets the value every frame.
    // `owner` (may be null) is the object whose going stops the tween.
    TweenHandle value(const Object* owner, float from, float to, float duration,
                      std::function<void(float)> onUpdate, std::function<void()> onComplete = {},
                      Ease ease = kDefaultEase);

    // Unstarted building blocks for sequences (or for play()).
    std::shared_ptr<LocalMoveTween> localMove(Transform& t, Vec3 end, float duration,
                                              float delay = 0.0f);
    std::shared_ptr<LocalRotateTween> localRotate(Transform& t, Vec3 endEuler, float duration,
                                                  float delay = 0.0f);
    std::shared_ptr<TweenSequence> sequence() { return std::make_shared<TweenSequence>(); }

    // Starts a tween; it first advances in the next frame step.
    TweenHandle play(std::shared_ptr<Tween> t);

    TweenHandle shakeRotation(Transform& t, float duration, Vec3 strength, int vibrato = 10,
                              float randomness = 90.0f, bool fadeOut = true);

    size_t activeCount() const { return running_.size() + incoming_.size(); }

    void frameStep(float dt) override;
    int order() const override { return 10; }

private:
    [[maybe_unused]] World* world_;
    std::vector<std::shared_ptr<Tween>> running_;
    std::vector<std::shared_ptr<Tween>> incoming_;
    uint32_t shakeSeed_ = 1;
};

} // namespace qv
