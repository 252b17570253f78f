#pragma once
// Flicks from the keyboard, for players without a touch screen or a mouse.
//
//   arrow keys            the four straight flicks
//   two arrows together   the diagonal between them (the second within 0.1 s)
//   number pad 1-4, 6-9   all eight, laid out as the ring around 5
//   digits 1-4, 6-9       the same as the pad's, for keyboards without one
//
// Each key flick is the vector of a quick swipe of medium length (20
// hundredths of the screen height) in its direction, so it goes through the
// same classification as a real swipe. An arrow waits up to 0.1 s for a
// partner before it counts as a straight flick; arrows that cancel out (up
// and down) make no flick. Letter keys are never read.
#include "engine/input/Input.h"
#include "engine/math/Math.h"

#include <optional>

class KeyFlick {
public:
    static constexpr float kLength = 20.0f;    // hundredths of the screen height
    static constexpr float kPairWindow = 0.1f; // seconds for a second arrow
    // The press-to-release time a key flick stands for.
    static constexpr float kInterval = 0.1f;

    // Reads this frame's key edges; `now` is the clock the pairing window is
    // measured on. Returns a finished flick vector, or nothing.
    std::optional<qv::Vec2> read(const qv::Input& input, float now);
    // Forgets an arrow that is waiting for its partner.
    void clear();

    bool waiting() const { return arrows_ > 0; }

private:
    std::optional<qv::Vec2> finish();

    qv::Vec2 sum_{0, 0};
    int arrows_ = 0;
    float firstAt_ = 0.0f;
};
