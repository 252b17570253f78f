// Writes the replay and ghost files of at most 256 KiB that cost the game the
// most, each one a file the game accepts (valid checksum, every value inside
// its bounds), into the folder given on the command line:
//
//   qv_hostile_files OUT_DIR [REAL_RUN.qvreplay]
//
// scripts/hostile-limits.py plays every one under a memory limit and prints
// what each cost. With a real run of stage 1, it also writes that run with its
// frames repeated up to the size limit (it diverges where the copy begins).
#include "engine/data/ByteWriter.h"
#include "engine/data/Crc32.h"
#include "game/flow/StageRecord.h"
#include "game/race/GhostFile.h"
#include "game/race/ReplayFile.h"

#include <cstdio>
#include <fstream>
#include <iostream>
#include <sstream>
#include <string>

namespace {

constexpr size_t kLimit = 256 * 1024;

ReplayFile stageOneRun() {
    ReplayFile f;
    f.gameVersion = QV_GAME_VERSION;
    f.view = "StageSelect";
    f.start = ReplayFile::Start::StageButton;
    f.stageButton = 1;
    return f;
}

// Adds frames of `dt` with `events` each until the file would pass the limit.
void fillFrames(ReplayFile& f, float dt, const std::vector<qv::InputEvent>& events) {
    size_t perFrame = 10;
    for (const qv::InputEvent& e : events)
        perFrame += e.type == qv::InputEvent::Type::KeyDown || e.type == qv::InputEvent::Type::KeyUp
                        ? 3
                        : 10; // mouse events (touches take 17)
    size_t size = f.serialize().size();
    while (size + perFrame <= kLimit) {
        ReplayFile::Frame fr;
        fr.dt = dt;
        fr.events = events;
        f.frames.push_back(std::move(fr));
        size += perFrame;
    }
}

bool write(const std::string& dir, const std::string& name, const std::string& bytes) {
    std::ofstream out(dir + "/" + name, std::ios::binary);
    out << bytes;
    std::printf("%s %zu bytes\n", name.c_str(), bytes.size());
    return static_cast<bool>(out) && bytes.size() <= kLimit;
}

qv::InputEvent key(qv::Key k, bool down) {
    qv::InputEvent e;
    e.type = down ? qv::InputEvent::Type::KeyDown : qv::InputEvent::Type::KeyUp;
    e.key = k;
    return e;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: qv_hostile_files OUT_DIR [REAL_RUN.qvreplay]\n");
        return 2;
    }
    const std::string dir = argv[1];
    bool ok = true;

    // The most frames, each as long as a frame may be.
    ReplayFile longest = stageOneRun();
    fillFrames(longest, 1.0f / 3.0f, {});
    ok &= write(dir, "most-frames.qvreplay", longest.serialize());

    // The most random words to draw before the start.
    ReplayFile draws = stageOneRun();
    draws.draws = ReplayFile::kMaxDraws;
    fillFrames(draws, 1.0f / 60, {});
    ok &= write(dir, "most-draws.qvreplay", draws.serialize());

    // A view that is never up as the file says: the start-up waits its most.
    ReplayFile never = stageOneRun();
    never.view = "Title";
    never.viewUp = false;
    fillFrames(never, 1.0f / 60, {});
    ok &= write(dir, "view-never-up.qvreplay", never.serialize());

    // The largest screen, with P pressed in every frame (no screen capture in
    // a replay) and as many events as a file this size holds.
    ReplayFile keys = stageOneRun();
    keys.screenWidth = keys.screenHeight = ReplayFile::kMaxScreen;
    std::vector<qv::InputEvent> presses;
    for (int i = 0; i < 400; ++i)
        presses.push_back(key(qv::Key::P, i % 2 == 0));
    fillFrames(keys, 1.0f / 60, presses);
    ok &= write(dir, "largest-screen-most-events.qvreplay", keys.serialize());

    // A real run with its frames repeated up to the limit.
    if (argc > 2) {
        std::ifstream in(argv[2], std::ios::binary);
        std::stringstream bytes;
        bytes << in.rdbuf();
        ReplayFile real;
        std::string error;
        if (!ReplayFile::parse(bytes.str(), real, error)) {
            std::fprintf(stderr, "%s: %s\n", argv[2], error.c_str());
            return 2;
        }
        const std::vector<ReplayFile::Frame> once = real.frames;
        for (size_t k = 0; real.serialize().size() + 600 < kLimit; ++k)
            real.frames.push_back(once[k % once.size()]);
        ok &= write(dir, "real-run-repeated.qvreplay", real.serialize());
    }

    // The longest ghost under the limit, of a stage 1 best of 600 s (its
    // record is written beside it, so the game races it).
    GhostRun ghost;
    ghost.stage = 0;
    ghost.clearTime = 600.0f;
    while (GhostFile::kHeaderSize + GhostFile::kSampleSize * (ghost.samples.size() + 1) + 4 <=
           kLimit) {
        GhostSample s;
        s.time = std::min(ghost.clearTime, static_cast<float>(ghost.samples.size()) * 0.05f);
        s.distance = s.time * 4.0f;
        s.hipsPosition = qv::Vec3(0.0f, 10.0f, s.distance);
        s.slot = static_cast<uint8_t>(ghost.samples.size() % 6);
        ghost.samples.push_back(s);
    }
    ok &= write(dir, "longest-ghost.ghost", GhostFile::encode(ghost));
    std::ofstream(dir + "/longest-ghost.records") << "quorvane-store 1\ntime_0 0x1.2cp+9\nend 1\n";
    return ok ? 0 : 1;
}
