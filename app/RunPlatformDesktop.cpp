#ifndef __EMSCRIPTEN__
#include "app/RunPlatform.h"

#include <csignal>
#include <optional>
#include <ostream>

namespace {

// The signal that asked a headless run to end (0: none yet).
volatile std::sig_atomic_t gStopSignal = 0;

extern "C" void onStopSignal(int sig) {
    gStopSignal = sig;
}

// SIGTERM and SIGINT end a headless run between frames, through the same
// path as --max-seconds; the handlers before are put back at the end.
class StopSignals {
public:
    StopSignals() {
        gStopSignal = 0;
        struct sigaction sa {};
        sa.sa_handler = onStopSignal;
        sigemptyset(&sa.sa_mask);
        ::sigaction(SIGTERM, &sa, &oldTerm_);
        ::sigaction(SIGINT, &sa, &oldInt_);
    }
    ~StopSignals() {
        ::sigaction(SIGTERM, &oldTerm_, nullptr);
        ::sigaction(SIGINT, &oldInt_, nullptr);
    }
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

private:
    struct sigaction oldTerm_ {};
    struct sigaction oldInt_ {};
};

} // namespace

namespace runplatform {

void echoLogLine(qv::LogLevel level, const std::string& line, std::ostream& err) {
    if (level == qv::LogLevel::Warning || level == qv::LogLevel::Error) err << line << '\n';
}

void reportStorageProblems(qv::World&) {}

bool replaysPlayHere(bool) {
    return true;
}

int stopSignal() {
    return gStopSignal;
}

void runFrames(std::function<bool()> frame, bool headless) {
    std::optional<StopSignals> stopSignals;
    if (headless) stopSignals.emplace();
    while (frame()) {
    }
}

} // namespace runplatform
#endif
