// Fuzz driver: the replay file reader. Whatever the bytes, it either refuses
// them with a reason, or gives a run that can be played: a screen of a size
// the game opens, frame times within a frame's bounds, events at real
// positions, and a file that writes out and reads back the same. The bytes are
// tried as they are and once more with a checksum that fits them, so that the
// checks behind the checksum are reached too.
#include "fuzz/FuzzCheck.h"
#include "game/race/ReplayFile.h"

#include <cmath>

namespace {

void tryBytes(const std::string& bytes) {
    ReplayFile replay;
    std::string error;
    if (!ReplayFile::parse(bytes, replay, error)) {
        FUZZ_CHECK(!error.empty(), "a refusal gives a reason");
        return;
    }
    FUZZ_CHECK(replay.screenWidth >= ReplayFile::kMinScreen &&
                   replay.screenWidth <= ReplayFile::kMaxScreen &&
                   replay.screenHeight >= ReplayFile::kMinScreen &&
                   replay.screenHeight <= ReplayFile::kMaxScreen,
               "the screen is one --screen takes");
    FUZZ_CHECK(replay.draws <= ReplayFile::kMaxDraws, "the random draws are bounded");
    FUZZ_CHECK(replay.stageIndex >= 0 && replay.stageIndex <= ReplayFile::kMaxStageIndex &&
                   replay.previousStageIndex >= 0 &&
                   replay.previousStageIndex <= ReplayFile::kMaxStageIndex &&
                   replay.stageButton >= 0 && replay.stageButton <= ReplayFile::kMaxStageIndex,
               "the stage indexes are bounded");
    for (const ReplayFile::Landing& l : replay.landings)
        FUZZ_CHECK(std::isfinite(l.distance), "a landing is at a real distance");
    FUZZ_CHECK(replay.frames.size() <= ReplayFile::kMaxFrames, "a run has at most the most frames");
    FUZZ_CHECK(std::isfinite(replay.startFrameDt) && std::isfinite(replay.playClock),
               "the start's clocks are real numbers");
    for (const ReplayFile::Frame& f : replay.frames) {
        FUZZ_CHECK(std::isfinite(f.dt) && f.dt >= 0 && f.dt <= 1.0f / 3.0f + 1e-6f,
                   "a frame time lies within a frame's bounds");
        for (const qv::InputEvent& e : f.events)
            FUZZ_CHECK(std::isfinite(e.position.x) && std::isfinite(e.position.y),
                       "an event is at a real position");
    }
    const std::string saved = replay.serialize();
    ReplayFile again;
    FUZZ_CHECK(ReplayFile::parse(saved, again, error), "a replay written out reads back");
    FUZZ_CHECK(again.serialize() == saved, "a replay reads back as it was written");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    asTheyAreAndResealed(data, size, tryBytes);
    return 0;
}
