#pragma once
// Keeps a browser's frames on time on a phone that cannot fill every device
// pixel each frame: when frames have run late for a second, the canvas is
// given fewer pixels (its backing scale, in pixels per CSS pixel, steps
// down, never below one pixel per CSS pixel); after a spell of frames on
// time it steps back up. The game never sees it: the screen it lays out and
// takes touches in keeps its size, only the picture is drawn coarser.
//
// Frames are judged a second at a time, by how many came against the
// display's rate: the best second of the last half minute, taken as no less
// than 57 frames a second (a phone slow from its first frame on would
// otherwise set the bar at its own pace). Counting frames, not judging each
// interval, keeps the uneven spacing of a browser's frames from reading as
// lateness. A step up that is followed by late frames right away makes the
// next try wait twice as long, so a scale that does not fit is not tried
// every few seconds. A frame whose own work (the game's, before any
// drawing) alone took longer than a frame of the display is late because of
// that work, as while a stage is built: fewer pixels would not put it on
// time, so it is left out of the second it falls in.
#include <deque>

namespace qv {

class ResolutionGovernor {
public:
    // `topScale`: the device's pixel ratio (the sharpest picture); the scale
    // starts there.
    explicit ResolutionGovernor(double topScale);

    // One frame shown `intervalMs` after the one before, of which `workMs`
    // went to the game's own work. True when the scale changed with it (read
    // scale() and stepReason()).
    bool frame(double intervalMs, double workMs = 0);

    double scale() const { return scale_; }
    double topScale() const { return top_; }
    // Why the last change was made: "frames late" or "frames on time".
    const char* stepReason() const { return stepReason_; }
    // The display's rate the governor judges frames against, frames a second.
    double displayRate() const;

    // Each step multiplies the scale by this (or divides by it going up).
    static constexpr double kStep = 0.8;
    // Frames are judged a second at a time.
    static constexpr double kWindowMs = 1000.0;
    // A second is late below this share of the display's rate, and on time
    // from this share on.
    static constexpr double kLateBelow = 0.75;
    static constexpr double kOnTimeFrom = 0.9;
    // On time this long before the first step up; doubled after a step up
    // that did not hold, up to the longest wait.
    static constexpr double kFirstWaitMs = 3000.0;
    static constexpr double kLongestWaitMs = 24000.0;
    // A gap this long is a hidden page or a stop, not a late frame.
    static constexpr double kGapMs = 1000.0;

private:
    void endWindow();
    void stepTo(double scale, const char* reason);

    double top_;
    double scale_;
    const char* stepReason_ = "";
    // The current second: its frames and their time.
    int windowFrames_ = 0;
    double windowMs_ = 0;
    // The frame rate of each of the last seconds.
    std::deque<double> rates_;
    double onTimeMs_ = 0; // on-time seconds in a row since the last step
    double waitMs_ = kFirstWaitMs;
    bool justSteppedUp_ = false; // no second judged since the last step up
};

} // namespace qv
