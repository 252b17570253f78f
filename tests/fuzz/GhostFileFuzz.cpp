// Fuzz driver: the ghost file reader. Whatever the bytes, it either refuses
// them with a reason, or gives a run the ghost can be drawn and timed from:
// its pose at any clock, and the time it passed a tower, are real numbers,
// and the run writes out and reads back the same (rotations to a rounding
// step). The bytes are tried as they
// are and once more with a checksum that fits them, so that the checks
// behind the checksum are reached too; and, structure-aware, as the choices
// that build a whole file field by field (stage, clear time, sample count and
// every sample's fields), written with its own checksum.
#include "engine/data/ByteWriter.h"
#include "fuzz/FuzzBytes.h"
#include "fuzz/FuzzCheck.h"
#include "game/flow/StageRecord.h"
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
    FUZZ_CHECK(StageRecord::possible(run.clearTime), "a clear time is one a clear can give");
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

// The bytes of a ghost file built from the fuzzer's choices, laid out as the
// format says and sealed with its checksum.
std::string build(FuzzBytes& in) {
    static const int32_t kStages[] = {0, 1, 9, -1, 2147483647, -2147483647 - 1};
    qv::ByteWriter w;
    w.raw("QVGHOST\0", 8);
    w.u16(GhostFile::kVersion);
    w.u16(static_cast<uint16_t>(GhostFile::kSampleSize));
    w.i32(kStages[in.pick(sizeof kStages / sizeof kStages[0])]);
    const float clear = in.edgyFloat(40.0f);
    w.f32(clear);
    uint8_t countHow = in.take<uint8_t>();
    uint32_t count = countHow < 250 ? countHow : countHow == 250 ? 0 : 17'990 + in.pick(20);
    w.u32(count);
    float t = 0;
    for (uint32_t i = 0; i < count; ++i) {
        const bool chosen = i < 128; // the rest follow the last choices
        t += chosen ? in.edgyFloat(0.05f) : 0.0f;
        w.f32(chosen ? in.edgyFloat(t) : t);
        w.f32(chosen ? in.edgyFloat(3.0f * t) : 3.0f * t);
        for (float typical : {0.1f * t, 10.0f, 3.0f * t})
            w.f32(chosen ? in.edgyFloat(typical) : typical);
        for (int k = 0; k < 4; ++k)
            w.i16(chosen && in.take<uint8_t>() > 200 ? in.take<int16_t>()
                                                     : static_cast<int16_t>(k == 3 ? 32767 : 0));
        w.u8(chosen ? static_cast<uint8_t>(in.pick(8)) : 0);
        w.u8(chosen ? static_cast<uint8_t>(in.pick(8)) : 0);
        w.u16(0);
    }
    std::string bytes = w.take();
    return withFittingChecksum(bytes + "CRC!");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    asTheyAreAndResealed(data, size, tryBytes);
    FuzzBytes in(data, size);
    tryBytes(build(in));
    return 0;
}
