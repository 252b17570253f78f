#include "engine/platform/ResolutionGovernor.h"

#include <algorithm>

namespace qv {

namespace {
// The display's rate is taken as no less than this, and no more than a 240 Hz
// display's.
constexpr double kSlowestDisplay = 57.0;
constexpr double kFastestDisplay = 240.0;
// Seconds whose rates the display's rate is taken from (half a minute).
constexpr size_t kRateWindows = 30;
// Scales this close count as the same (no step of a rounding's size).
constexpr double kSameScale = 1e-6;
} // namespace

ResolutionGovernor::ResolutionGovernor(double topScale)
    : top_(std::max(1.0, topScale)), scale_(top_) {}

double ResolutionGovernor::displayRate() const {
    double r = kSlowestDisplay;
    for (double rate : rates_)
        r = std::max(r, rate);
    return std::min(r, kFastestDisplay);
}

bool ResolutionGovernor::frame(double intervalMs, double workMs) {
    const double before = scale_;
    if (!(intervalMs > 0)) return false;
    if (intervalMs >= kGapMs) {
        // A hidden page or a pause in the frames: the second says nothing.
        windowFrames_ = 0;
        windowMs_ = 0;
        return false;
    }
    // Late for its own work, not for its pixels: neither counted nor timed.
    if (workMs > 1000.0 / displayRate()) return false;
    ++windowFrames_;
    windowMs_ += intervalMs;
    if (windowMs_ >= kWindowMs) endWindow();
    return scale_ != before;
}

void ResolutionGovernor::endWindow() {
    const double rate = windowFrames_ * 1000.0 / windowMs_;
    const double length = windowMs_;
    rates_.push_back(rate);
    if (rates_.size() > kRateWindows) rates_.pop_front();
    windowFrames_ = 0;
    windowMs_ = 0;
    const double share = rate / displayRate();
    const bool failedTry = justSteppedUp_;
    justSteppedUp_ = false;
    if (share < kLateBelow) {
        onTimeMs_ = 0;
        // The scale just tried does not fit: wait longer before the next try.
        if (failedTry) waitMs_ = std::min(waitMs_ * 2, kLongestWaitMs);
        if (scale_ > 1.0 + kSameScale) stepTo(std::max(1.0, scale_ * kStep), "frames late");
        return;
    }
    if (share < kOnTimeFrom) {
        onTimeMs_ = 0;
        return;
    }
    onTimeMs_ += length;
    if (onTimeMs_ >= waitMs_ && scale_ < top_ - kSameScale) {
        onTimeMs_ = 0;
        stepTo(std::min(top_, scale_ / kStep), "frames on time");
        justSteppedUp_ = true;
    }
}

void ResolutionGovernor::stepTo(double scale, const char* reason) {
    // Within a rounding of the end, the end itself.
    if (scale < 1.0 + kSameScale) scale = 1.0;
    if (scale > top_ - kSameScale) scale = top_;
    scale_ = scale;
    stepReason_ = reason;
}

} // namespace qv
