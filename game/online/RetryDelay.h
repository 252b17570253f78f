#pragma once
// When to try again after a failed call: 5 s, then twice as long after each
// further failure, at most 5 minutes; a server's Retry-After is taken when
// longer (up to an hour). Wall-clock seconds, kept apart from the game's clock.
#include <optional>

class RetryDelay {
public:
    static constexpr double kFirst = 5.0;
    static constexpr double kLongest = 300.0;

    // A failure at `now`; gives the seconds to wait.
    double failed(double now, std::optional<double> retryAfter = std::nullopt);
    void succeeded() {
        failures_ = 0;
        due_ = 0;
    }
    // Try now (the page came back online, the player did something).
    void hurry() { due_ = 0; }
    bool waiting(double now) const { return failures_ > 0 && now < due_; }
    int failures() const { return failures_; }

private:
    int failures_ = 0;
    double due_ = 0;
};
