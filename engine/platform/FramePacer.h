#pragma once
// Spaces frames out to a frame rate without vsync, by sleeping after each
// frame for what is left of its budget.
//
// A sleep in whole milliseconds ends a little after it was asked to (a
// quarter of a millisecond on a desktop Linux, more under load). Asking for
// the whole remainder would make a frame that fitted its budget come out
// over it, and a steady run of such frames fall short of the rate; so the
// pacer keeps an estimate of that overshoot from the sleeps it has seen and
// asks for that much less.
namespace qv {

class FramePacer {
public:
    explicit FramePacer(int framesPerSecond);

    double budgetMs() const { return budgetMs_; }
    double overshootMs() const { return overshootMs_; }

    // Whole milliseconds to sleep after a frame that took `spentMs`; 0 when
    // the frame used its budget up.
    int sleepFor(double spentMs) const;
    // How long a sleep of `askedMs` really took: refines the overshoot.
    void slept(int askedMs, double tookMs);

private:
    double budgetMs_;
    double overshootMs_ = 0.25;
};

} // namespace qv
