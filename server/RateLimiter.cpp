/*
 * Lazily refilled token buckets behind one mutex. take() works out what a key has regained since
 * its last call, spends one token or refuses, and at most once a minute has sweep() drop the
 * buckets that would be full again, as a fresh bucket would behave the same.
 */
#include "server/RateLimiter.h"

#include <algorithm>

bool RateLimiter::take(const std::string& key, const Rule& rule) {
    if (rule.perMinute <= 0) return true;
    auto now = std::chrono::steady_clock::now();
    std::lock_guard lock(mutex_);
    if (now - lastSweep_ > std::chrono::seconds(60)) sweep(now);
    auto [it, fresh] = buckets_.try_emplace(key);
    Bucket& b = it->second;
    if (fresh) {
        b.tokens = rule.burst;
    } else {
        // At 60 a minute, a call 2 s after the last regains 2 / 60 * 60 = 2 tokens.
        double minutes = std::chrono::duration<double>(now - b.at).count() / 60.0;
        b.tokens = std::min(rule.burst, b.tokens + minutes * rule.perMinute);
    }
    b.at = now;
    b.burst = rule.burst;
    b.perMinute = rule.perMinute;
    if (b.tokens < 1) return false;
    b.tokens -= 1;
    return true;
}

void RateLimiter::sweep(std::chrono::steady_clock::time_point now) {
    lastSweep_ = now;
    for (auto it = buckets_.begin(); it != buckets_.end();) {
        const Bucket& b = it->second;
        double minutes = std::chrono::duration<double>(now - b.at).count() / 60.0;
        if (b.tokens + minutes * b.perMinute >= b.burst)
            it = buckets_.erase(it);
        else
            ++it;
    }
}
