#pragma once
// Frame timing, as the frame loop fills it in (see World::tick).
#include <cstdint>

namespace qv {

struct Time {
    // Longest frame the game ever sees; a longer stall is cut to this.
    static constexpr float kMaxDelta = 1.0f / 3.0f;
    // Physics and other fixed steps run at this rate of scaled time.
    static constexpr float kFixedDelta = 1.0f / 60.0f;

    float deltaTime = 0.0f;         // scaled: unscaledDeltaTime * timeScale
    float unscaledDeltaTime = 0.0f; // min(real frame time, kMaxDelta)
    float timeScale = 1.0f;         // 0 stops the clock, the waits and the tweens
    double time = 0.0;              // game clock: sum of deltaTime
    double unscaledTime = 0.0;      // sum of unscaledDeltaTime
    uint64_t frameCount = 0;        // frames ticked so far (the current frame during a tick)
};

} // namespace qv
