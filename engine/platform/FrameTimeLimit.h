#pragma once
// Keeps a heavy frame from making the next one heavy too, on a phone too slow
// for some frames' work (a stage's cables laid and settling while it loads).
//
// A frame that took long is followed by one that covers the time it took, so
// it runs as many fixed steps (up to the world's three) and takes about as
// long again: once a frame's work costs more than a step, frames stay three
// steps long. After a frame whose own work (the world's tick) took longer
// than two 60 Hz frames, the next frame is given at most two fixed steps of
// time; the world then runs a little behind the clock until the work gets
// lighter. In play a frame's own work is far below that, so nothing changes
// there. The time given is the frame time the world (and a recorded run)
// sees, so a replay of the run plays the same frames.
namespace qv {

class FrameTimeLimit {
public:
    // The frame time to give the world for a frame that came `realDt`
    // seconds after the last.
    float frameTime(float realDt) const;
    // How long the world's tick of that frame took, in milliseconds.
    void tickTook(double ms) { heavy_ = ms > kHeavyTickMs; }

    // A tick longer than this is heavy.
    static constexpr double kHeavyTickMs = 2000.0 / 60;
    // The most time a frame after a heavy one is given: two fixed steps.
    static constexpr float kAfterHeavy = 2.0f / 60;

private:
    bool heavy_ = false;
};

} // namespace qv
