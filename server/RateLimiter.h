#pragma once
// Token buckets by key ("runs:player:12", "players:addr:127.0.0.1"): each
// key may take `burst` at once and regains `perMinute` a minute. Buckets that
// have filled up again are forgotten, so the table stays as small as the
// number of busy keys.
#include <chrono>
#include <mutex>
#include <string>
#include <unordered_map>

class RateLimiter {
public:
    struct Rule {
        double perMinute = 60;
        double burst = 60;
    };
    // false: the key is over its rate (answer 429). A rule with perMinute 0 never limits.
    bool take(const std::string& key, const Rule& rule);

private:
    struct Bucket {
        double tokens = 0;
        std::chrono::steady_clock::time_point at;
        double burst = 0;
        double perMinute = 0;
    };
    void sweep(std::chrono::steady_clock::time_point now);

    std::mutex mutex_;
    std::unordered_map<std::string, Bucket> buckets_;
    std::chrono::steady_clock::time_point lastSweep_{};
};
