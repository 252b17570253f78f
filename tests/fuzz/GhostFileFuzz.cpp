// Fuzz driver: the ghost file reader. Whatever the bytes, it either refuses
// them with a reason, or gives a run the ghost can be drawn and timed from:
// its pose at any clock, and the time it passed a tower, are real numbers,
// and the run writes out and reads back the same (rotations to a rounding
// step). The bytes are tried as they
// are and once more with a checksum that fits them, so that the checks
// behind the checksum are reached too.
#include "fuzz/FuzzCheck.h"
#include "game/race/GhostFile.h"

#include <cmath>
#include <cstring>

namespace {

bool finite(const GhostSample& s) {
    return std::isfinite(s.time) && std::isfinite(s.distance) &&
           qv::math::isFinite(s.hipsPosition) && qv::math::isFinite(s.hipsRotation);
}

// Rotations are stored as 16-bit fractions and made unit length when read,
// so they may move by a rounding step; everything else comes back bit for bit.
bool sameSample(const GhostSample& a, const GhostSample& b) {
    bool rotation = true;
    for (int k = 0; k < 4; ++k)
        rotation = rotation && std::fabs(a.hipsRotation[k] - b.hipsRotation[k]) <= 1e-4f;
    return std::memcmp(&a.time, &b.time, 4) == 0 && std::memcmp(&a.distance, &b.distance, 4) == 0 &&
           std::memcmp(&a.hipsPosition, &b.hipsPosition, sizeof a.hipsPosition) == 0 && rotation &&
           a.clip == b.clip && a.slot == b.slot;
}

void checkAccepted(const GhostRun& run, int stage) {
    FUZZ_CHECK(run.stage == stage, "a ghost is of the stage asked for");
    FUZZ_CHECK(std::isfinite(run.clearTime) && run.clearTime > 0, "a clear time is positive");
    FUZZ_CHECK(!run.samples.empty() && run.samples.size() <= GhostRun::kMaxSamples,
               "a ghost has 1 to the most samples");
    for (size_t i = 0; i < run.samples.size(); ++i) {
        const GhostSample& s = run.samples[i];
        FUZZ_CHECK(finite(s), "a sample is real numbers");
        FUZZ_CHECK(s.time >= 0 && s.time <= run.clearTime, "a sample lies within the run");
        FUZZ_CHECK(i == 0 || s.time >= run.samples[i - 1].time, "the clock never goes back");
        FUZZ_CHECK(s.clip < GhostRun::ClipCount && s.slot < 6, "clip and slot exist");
    }
    // The pose at the ends, at every sample and half-way to the next.
    for (size_t i = 0; i < run.samples.size(); ++i) {
        float t = run.samples[i].time;
        float next = i + 1 < run.samples.size() ? run.samples[i + 1].time : run.clearTime + 1;
        for (float at : {t, t + (next - t) * 0.5f}) {
            std::optional<GhostSample> pose = run.poseAt(at);
            FUZZ_CHECK(pose && finite(*pose), "the ghost's pose is real numbers at any clock");
        }
    }
    FUZZ_CHECK(run.poseAt(-1.0f) && finite(*run.poseAt(-1.0f)), "before the run, its start");
    // A tower half-way along the run on every slot.
    const GhostSample& middle = run.samples[run.samples.size() / 2];
    std::vector<float> tower(6, middle.distance);
    if (std::optional<float> t = run.timeAtTower(tower))
        FUZZ_CHECK(std::isfinite(*t), "a split time is a real number");

    GhostRun again;
    std::string error;
    FUZZ_CHECK(GhostFile::decode(GhostFile::encode(run), stage, again, error),
               "a ghost written out reads back");
    FUZZ_CHECK(again.samples.size() == run.samples.size() &&
                   std::memcmp(&again.clearTime, &run.clearTime, 4) == 0,
               "a ghost reads back whole");
    for (size_t i = 0; i < run.samples.size(); ++i)
        FUZZ_CHECK(sameSample(again.samples[i], run.samples[i]), "a sample reads back");
}

void tryBytes(const std::string& bytes) {
    // The stage the file says it is of, so that a foreign ghost is not all
    // the reader ever sees.
    int32_t stage = 0;
    if (bytes.size() >= 16) std::memcpy(&stage, bytes.data() + 12, 4);
    GhostRun run;
    std::string error;
    if (!GhostFile::decode(bytes, stage, run, error)) {
        FUZZ_CHECK(!error.empty(), "a refusal gives a reason");
        return;
    }
    checkAccepted(run, stage);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    asTheyAreAndResealed(data, size, tryBytes);
    return 0;
}
