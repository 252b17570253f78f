#include "engine/platform/FramePacer.h"

#include <algorithm>
#include <cmath>

namespace qv {

namespace {
// A sleep that overran by more than this was the scheduler's doing, not the
// timer's: it says nothing of the next one and is counted at this much.
constexpr double kLargestOvershootMs = 2.0;
// How much one sleep moves the estimate.
constexpr double kOvershootWeight = 0.1;
} // namespace

FramePacer::FramePacer(int framesPerSecond)
    : budgetMs_(framesPerSecond > 0 ? 1000.0 / framesPerSecond : 0.0) {}

int FramePacer::sleepFor(double spentMs) const {
    const double left = budgetMs_ - spentMs - overshootMs_;
    return left >= 1.0 ? static_cast<int>(std::floor(left)) : 0;
}

void FramePacer::slept(int askedMs, double tookMs) {
    if (askedMs <= 0) return;
    const double over = std::clamp(tookMs - askedMs, 0.0, kLargestOvershootMs);
    overshootMs_ += (over - overshootMs_) * kOvershootWeight;
}

} // namespace qv
