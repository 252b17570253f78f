/*
 * Works out each wait anew from the count of earlier failures, which grows only after the wait is
 * computed.
 */
#include "game/online/RetryDelay.h"

#include <algorithm>

double RetryDelay::failed(double now, std::optional<double> retryAfter) {
    double wait = kFirst;
    for (int i = 0; i < failures_ && wait < kLongest; ++i)
        wait *= 2;
    // Six earlier failures give 5 * 64 = 320, cut here to 300.
    wait = std::min(wait, kLongest);
    if (retryAfter) wait = std::max(wait, std::min(*retryAfter, 3600.0));
    ++failures_;
    due_ = now + wait;
    return wait;
}
