/*
 * Turns a recorded run into a checksummed block of bytes and back, and keeps one such block per
 * stage in the data folder. Saving encodes the whole run in memory and hands it to an atomic
 * write. Loading reads the whole file, decodes it into a local run and then compares its clear
 * time with the stage's stored best; only a run that passes both reaches the caller. Encoding and
 * decoding must agree field by field on order and width, since nothing in the bytes names a field.
 */
#include "game/race/GhostFile.h"

#include "engine/core/World.h"
#include "engine/data/ByteReader.h"
#include "engine/data/ByteWriter.h"
#include "engine/data/Crc32.h"
#include "engine/store/DataFolder.h"
#include "game/flow/StageRecord.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <fmt/format.h>

namespace {

// The zero is spelled out so that the array is exactly 8 bytes; its size is both what gets written
// and where decoding starts reading the version.
constexpr char kMagic[8] = {'Q', 'V', 'G', 'H', 'O', 'S', 'T', '\0'};
// Slots 0 to 5, the range the recorder clamps to before it stores one.
constexpr int kSlots = 6;
// No stage reaches this far (their towers stand within 5000 units), and
// positions inside it can be interpolated without overflowing.
constexpr float kWorldReach = 1e6f;

// The limit itself is allowed. NaN and both infinities fail.
bool inWorld(float v) {
    return std::isfinite(v) && std::fabs(v) <= kWorldReach;
}

// Maps -1..1 onto -32767..32767, so zero stays exact and both ends are symmetric. For example
// 0.70711 becomes 23170, which decodes to about 0.70711 again. The clamp keeps a component that
// rounding pushed just past 1 from overflowing 16 bits.
int16_t quantize(float unit) {
    float c = std::fmax(-1.0f, std::fmin(1.0f, unit));
    return static_cast<int16_t>(std::lround(c * 32767.0f));
}

} // namespace

// The index counts from 0 here, while log lines add 1: the file stage-0.ghost is reported as stage
// 1.
std::string GhostFile::relativePath(int stage) {
    return fmt::format("ghosts/stage-{}.ghost", stage);
}

std::string GhostFile::encode(const GhostRun& run) {
    // The count written below and the loop both use this capped number, so the file never claims
    // more samples than it holds, nor more than decoding accepts.
    size_t n = std::min(run.samples.size(), GhostRun::kMaxSamples);
    qv::ByteWriter w;
    w.reserve(kHeaderSize + kSampleSize * n + 4);
    w.raw(kMagic, sizeof kMagic);
    w.u16(kVersion);
    w.u16(static_cast<uint16_t>(kSampleSize));
    w.u32(static_cast<uint32_t>(run.stage));
    w.f32(run.clearTime);
    w.u32(static_cast<uint32_t>(n));
    for (size_t i = 0; i < n; ++i) {
        const GhostSample& s = run.samples[i];
        w.f32(s.time);
        w.f32(s.distance);
        w.f32(s.hipsPosition.x);
        w.f32(s.hipsPosition.y);
        w.f32(s.hipsPosition.z);
        // Normalized first because quantizing clamps each component separately; a longer
        // quaternion would come out as a different rotation.
        qv::Quat q = glm::normalize(s.hipsRotation);
        for (float c : {q.x, q.y, q.z, q.w})
            w.i16(quantize(c));
        w.u8(s.clip);
        w.u8(s.slot);
        w.u16(0);
    }
    // Has to be the last write: it covers everything written so far, header included.
    w.u32(qv::Crc32::of(w.bytes()));
    return w.take();
}

bool GhostFile::decode(std::string_view bytes, int stage, GhostRun& out, std::string& error) {
    error.clear();
    const size_t minimum = kHeaderSize + 4;
    if (bytes.size() < minimum) {
        error =
            fmt::format("truncated: {} bytes, a ghost file has at least {}", bytes.size(), minimum);
        return false;
    }
    // The length test above guarantees the 8 bytes compared here.
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        error = "not a ghost file (it does not start with QVGHOST)";
        return false;
    }
    // The sizes are checked before the fields they cover are read, so the
    // reader only ever fails on a fault of this code.
    qv::ByteReader r(bytes, error, sizeof kMagic);
    uint16_t version = 0;
    r.u16(version, "the version");
    // Tested before the length and checksum, so a file of another version is reported as that and
    // not as damaged.
    if (version != kVersion) {
        error = fmt::format("format version {}, this game reads version {}", version, kVersion);
        return false;
    }
    uint16_t sampleSize = 0;
    r.u16(sampleSize, "the sample size");
    if (sampleSize != kSampleSize) {
        error = fmt::format("{} bytes per sample, version {} has {}", sampleSize, kVersion,
                            kSampleSize);
        return false;
    }
    int32_t fileStage = 0;
    float clearTime = 0;
    uint32_t count = 0;
    r.i32(fileStage, "the stage");
    r.f32(clearTime, "the clear time");
    r.u32(count, "the sample count");
    if (!r.ok()) return false;
    // Bounding the count first keeps the size computed from it small: at most 24 + 32 · 18000 + 4
    // = 576028 bytes.
    if (count == 0 || count > GhostRun::kMaxSamples) {
        error = fmt::format("{} samples: a ghost holds 1 to {}", count, GhostRun::kMaxSamples);
        return false;
    }
    // The length must match exactly. With 1401 samples it is 24 + 44832 + 4 = 44860 bytes.
    size_t expected = kHeaderSize + kSampleSize * count + 4;
    if (bytes.size() < expected) {
        error = fmt::format("truncated: {} bytes where {} samples need {}", bytes.size(), count,
                            expected);
        return false;
    }
    if (bytes.size() > expected) {
        error = fmt::format("{} bytes after the end of the ghost", bytes.size() - expected);
        return false;
    }
    uint32_t stored = 0;
    // A second reader fetches the checksum from the last 4 bytes, leaving the first one at offset
    // 24, where the samples begin.
    qv::ByteReader(bytes, error, expected - 4).u32(stored, "the checksum");
    uint32_t computed = qv::Crc32::of(bytes.substr(0, expected - 4));
    if (stored != computed) {
        error = fmt::format("damaged: checksum {:08x} does not match the content ({:08x})", stored,
                            computed);
        return false;
    }
    // Compared only after the checksum, so a mismatch means a ghost of a different stage and not a
    // flipped bit.
    if (fileStage != stage) {
        // Counted from 1 for the player, in 64 bits: the file's number may be any.
        error = fmt::format("a ghost of stage {}, not of stage {}",
                            static_cast<std::int64_t>(fileStage) + 1,
                            static_cast<std::int64_t>(stage) + 1);
        return false;
    }
    if (!StageRecord::possible(clearTime)) {
        error = fmt::format("clear time {} is not a time a clear can give", clearTime);
        return false;
    }

    // Filled locally and moved to the caller at the end, so a refusal at any sample leaves the
    // caller's run as it was.
    GhostRun run;
    run.stage = fileStage;
    run.clearTime = clearTime;
    run.samples.reserve(count);
    for (uint32_t i = 0; i < count; ++i) {
        GhostSample s;
        r.f32(s.time, "a sample");
        r.f32(s.distance, "a sample");
        r.f32(s.hipsPosition.x, "a sample");
        r.f32(s.hipsPosition.y, "a sample");
        r.f32(s.hipsPosition.z, "a sample");
        float c[4];
        for (float& v : c) {
            int16_t q = 0;
            r.i16(q, "a sample");
            v = static_cast<float>(q) / 32767.0f;
        }
        // The file holds x, y, z, w, but the constructor takes w first.
        s.hipsRotation = qv::Quat(c[3], c[0], c[1], c[2]);
        r.u8(s.clip, "a sample");
        r.u8(s.slot, "a sample");
        r.skip(2, "a sample");
        if (!r.ok()) return false;
        // What each sample must be for the ghost to be drawn and timed.
        std::string wrong;
        // The first failing test names the fault. A time equal to the clear time passes, as the
        // goal sample has exactly that, and so do two equal times in a row. Order matters to pose
        // lookup, which searches the samples by time. Clip and slot are checked because they index
        // tables elsewhere.
        if (!std::isfinite(s.time) || s.time < 0.0f || s.time > clearTime)
            wrong = fmt::format("play clock {} outside 0 to the clear time", s.time);
        else if (!run.samples.empty() && s.time < run.samples.back().time)
            wrong = "play clock goes back";
        else if (!inWorld(s.distance) || !inWorld(s.hipsPosition.x) || !inWorld(s.hipsPosition.y) ||
                 !inWorld(s.hipsPosition.z))
            wrong = fmt::format("position is not a finite number within {} units", kWorldReach);
        else if (glm::length(s.hipsRotation) < 0.5f)
            wrong = "rotation is not a rotation";
        else if (s.clip >= GhostRun::ClipCount)
            wrong = fmt::format("unknown clip {}", s.clip);
        else if (s.slot >= kSlots)
            wrong = fmt::format("cable slot {}", s.slot);
        if (!wrong.empty()) {
            error = fmt::format("sample {}: {}", i, wrong);
            return false;
        }
        // Undoes the small length error left by 16-bit rounding; the length test above has already
        // turned away values near zero.
        s.hipsRotation = glm::normalize(s.hipsRotation);
        run.samples.push_back(s);
    }
    out = std::move(run);
    return true;
}

bool GhostFile::load(qv::World& world, int stage, std::optional<float> storedBest, GhostRun& out) {
    qv::DataFolder& folder = world.system<qv::DataFolder>();
    std::string rel = relativePath(stage);
    if (!folder.exists(rel)) return false;
    std::string bytes, error;
    GhostRun run;
    if (folder.readFile(rel, bytes, error) && decode(bytes, stage, run, error)) {
        // Exact equality is intended: the clear time is stored as its full float, so the run that
        // set the record matches bit for bit. With no record, no ghost is accepted.
        if (storedBest && run.clearTime == *storedBest) {
            out = std::move(run);
            world.log().infof("ghost of stage {} loaded: {} samples, {:.2f} s", stage + 1,
                              out.samples.size(), out.clearTime);
            return true;
        }
        // The hexadecimal forms tell apart times that look alike at two decimals, such as 62.341
        // and 62.344, both shown as 62.34.
        error = storedBest
                    ? fmt::format("a run of {:.2f} s ({}), the stage's best is {:.2f} s "
                                  "({}): not the best run",
                                  run.clearTime, fmt::format("{:a}", run.clearTime), *storedBest,
                                  fmt::format("{:a}", *storedBest))
                    : fmt::format("a run of {:.2f} s, and the stage has no record", run.clearTime);
    }
    std::string aside, moveError;
    // Reached by read errors, refused content and a mismatched time alike. If the move fails, the
    // file stays in place and goes through the same checks at the next load.
    if (folder.moveAside(rel, aside, moveError))
        world.log().warningf("ghost file {} refused ({}); kept as {}, the stage has no ghost",
                             folder.pathOf(rel), error, folder.pathOf(aside));
    else
        world.log().warningf("ghost file {} refused ({}) and could not be moved aside ({}); the "
                             "stage has no ghost",
                             folder.pathOf(rel), error, moveError);
    return false;
}

bool GhostFile::save(qv::World& world, const GhostRun& run) {
    qv::DataFolder& folder = world.system<qv::DataFolder>();
    if (folder.savingOff()) {
        // Said once at start-up; this copy of the game keeps nothing.
        world.log().infof("ghost of stage {} not saved (saving is off)", run.stage + 1);
        return false;
    }
    std::string rel = relativePath(run.stage);
    std::string error;
    if (!folder.writeFileAtomic(rel, encode(run), error)) {
        world.log().errorf("ghost of stage {} not saved: {}", run.stage + 1, error);
        return false;
    }
    world.log().infof("ghost of stage {} saved: {} samples, {:.2f} s", run.stage + 1,
                      run.samples.size(), run.clearTime);
    return true;
}
