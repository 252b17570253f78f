#pragma once
// Re-plays a submitted replay with the game's own simulation, exactly as
// `quorvane --headless --replay` does (the same player, linked in), in a world
// of its own that nothing else shares, and says what it came to: a clear of
// which stage in what time (the re-play's own clock, never the file's claim)
// and the ghost of the re-played run, or why the run is refused.
//
// The game keeps its few shared components per thread, so one verifier call
// per thread at a time, on as many threads as there are workers.
#include "server/Storage.h"

#include <cstdint>
#include <string>
#include <string_view>

class RunVerifier {
public:
    struct Limits {
        // 20 minutes at 60 frames a second; the longest stage takes under two.
        std::uint32_t maxFrames = 72'000;
        // Wall-clock seconds one re-play may take.
        double maxSeconds = 30.0;
    };

    RunVerifier(std::string stagesDir, Limits limits);

    Verdict verify(std::string_view replayBytes) const;

    const Limits& limits() const { return limits_; }

private:
    std::string stagesDir_;
    Limits limits_;
};
