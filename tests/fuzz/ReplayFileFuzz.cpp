// Fuzz driver: the replay file reader. Whatever the bytes, it either refuses
// them with a reason, or gives a run that can be played: a screen of a size
// the game opens, frame times within a frame's bounds, events at real
// positions, and a file that writes out and reads back the same. The bytes are
// tried as they are and once more with a checksum that fits them, so that the
// checks behind the checksum are reached too; and, structure-aware, as the
// choices that build a whole file field by field (a run of a real stage with
// the fuzzer's values in its fields, counts and events), written with its own
// checksum, so that every field's bounds are tried with the rest of the file
// sound.
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzCheck.h"
#include "game/race/ReplayFile.h"

#include <cmath>
#include <limits>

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
    FUZZ_CHECK(
        std::string_view("Title StageSelect Help MainGame Clear Loading").find(replay.view) !=
                std::string_view::npos &&
            replay.view.find_first_of(" \0", 0, 2) == std::string::npos,
        "the view is one of the game's");
    double seconds = 0;
    for (const ReplayFile::Frame& f : replay.frames) {
        seconds += f.dt;
        FUZZ_CHECK(std::isfinite(f.dt) && f.dt >= 0 && f.dt <= 1.0f / 3.0f + 1e-6f,
                   "a frame time lies within a frame's bounds");
        for (const qv::InputEvent& e : f.events)
            FUZZ_CHECK(std::isfinite(e.position.x) && std::isfinite(e.position.y),
                       "an event is at a real position");
    }
    FUZZ_CHECK(seconds <= ReplayFile::kMaxRunSeconds, "a run's frame times are bounded");
    const std::string saved = replay.serialize();
    ReplayFile again;
    FUZZ_CHECK(ReplayFile::parse(saved, again, error), "a replay written out reads back");
    FUZZ_CHECK(again.serialize() == saved, "a replay reads back as it was written");
}

// A plausible value most of the time, the fuzzer's own for the rest.
int32_t edgyInt(FuzzBytes& in, int32_t typical) {
    static const int32_t kEdges[] = {
        0, 1, -1, 10, 11, 1'000'000, 1'000'001, 2147483647, -2147483647 - 1};
    uint8_t how = in.take<uint8_t>();
    if (how < 128) return typical;
    if (how < 192) return kEdges[how % (sizeof kEdges / sizeof kEdges[0])];
    return in.take<int32_t>();
}

// A whole file built from the fuzzer's choices: every header field, the
// landings and the frames with their events.
ReplayFile build(FuzzBytes& in) {
    static const char* kViews[] = {"Title",   "StageSelect", "Help",  "MainGame",   "Clear",
                                   "Loading", "nope",        "title", "CheckDialog"};
    ReplayFile f;
    f.gameVersion = "0.1";
    f.screenWidth = edgyInt(in, 540);
    f.screenHeight = edgyInt(in, 960);
    f.stageIndex = edgyInt(in, 0);
    f.start = static_cast<ReplayFile::Start>(in.pick(3));
    f.stageButton = edgyInt(in, 1);
    f.previousStageIndex = edgyInt(in, 0);
    f.view = kViews[in.pick(sizeof kViews / sizeof kViews[0])];
    if (in.take<uint8_t>() > 250) f.view.push_back('\0');
    f.viewUp = in.take<uint8_t>() & 1;
    f.seed = in.take<int32_t>();
    uint8_t drawsHow = in.take<uint8_t>();
    f.draws = drawsHow < 200   ? drawsHow
              : drawsHow < 230 ? ReplayFile::kMaxDraws + (drawsHow & 1)
                               : in.take<uint64_t>();
    f.clock.time = in.edgyFloat(10.0f);
    f.clock.unscaledTime = in.edgyFloat(10.0f);
    f.clock.fixedAccumulator = in.edgyFloat(0.001f);
    f.clock.timeScale = in.edgyFloat(1.0f);
    f.startFrameDt = in.edgyFloat(1.0f / 60);
    f.startBetweenFrames = in.take<uint8_t>() & 1;
    f.playClock = in.edgyFloat(0.0f);
    f.stageClearFlg = in.take<uint8_t>() & 1;
    f.cleared = in.take<uint8_t>() & 1;
    f.clearTime = in.edgyFloat(45.0f);
    // Frames: a count (now and then one near the caps), then each frame.
    uint8_t framesHow = in.take<uint8_t>();
    size_t frames = framesHow < 250 ? framesHow : 43'190 + in.pick(20);
    float dt = in.edgyFloat(1.0f / 60);
    for (size_t k = 0; k < frames; ++k) {
        ReplayFile::Frame fr;
        fr.dt = k < 64 ? in.edgyFloat(dt) : dt;
        // Braces take the five parts in order.
        fr.digest = {in.take<uint32_t>(), in.take<uint32_t>(), in.take<uint32_t>(),
                     in.take<uint32_t>(), in.take<uint32_t>()};
        uint8_t events = in.empty() ? 0 : in.take<uint8_t>() % 4;
        for (uint8_t e = 0; e < events; ++e) {
            qv::InputEvent ev;
            ev.type = static_cast<qv::InputEvent::Type>(in.pick(8));
            ev.position = qv::Vec2(in.edgyFloat(270.0f), in.edgyFloat(480.0f));
            ev.button = static_cast<int>(in.pick(3));
            ev.fingerId = in.take<uint8_t>();
            ev.key = static_cast<qv::Key>(in.pick(static_cast<uint32_t>(qv::Key::Count)));
            fr.events.push_back(ev);
        }
        if (in.take<uint8_t>() > 240) fr.appPaused = in.take<uint8_t>() & 1;
        f.frames.push_back(std::move(fr));
    }
    uint8_t landings = in.take<uint8_t>() % 8;
    uint32_t at = 0;
    for (uint8_t l = 0; l < landings; ++l) {
        at += in.take<uint8_t>() % 3; // now and then a frame twice
        f.landings.push_back({at, static_cast<int>(in.pick(7)), in.edgyFloat(3.5f)});
    }
    return f;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    asTheyAreAndResealed(data, size, tryBytes);
    FuzzBytes in(data, size);
    tryBytes(build(in).serialize());
    return 0;
}
