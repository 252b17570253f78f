// The ghost file: what goes in comes back, a 70 s run stays small, every kind
// of bad file is refused with the reason, and a refused file is moved aside
// while the game goes on without a ghost.
#include "game/race/GhostFile.h"
#include "engine/core/World.h"
#include "engine/data/Crc32.h"
#include "engine/store/DataFolder.h"
#include "support/TestProcess.h"

#include <cmath>
#include <cstring>
#include <filesystem>
#include <gtest/gtest.h>
#include <limits>
#include <optional>

namespace fs = std::filesystem;

namespace {

// A run of `seconds` at 20 samples a second, turning and climbing a little.
GhostRun makeRun(int stage, float seconds) {
    GhostRun run;
    run.stage = stage;
    run.clearTime = seconds;
    int n = static_cast<int>(seconds * GhostRun::kSampleRate);
    for (int i = 0; i <= n; ++i) {
        GhostSample s;
        s.time = std::min(static_cast<float>(i) * GhostRun::kSampleInterval, seconds);
        s.distance = 3.0f * s.time;
        s.hipsPosition = qv::Vec3(0.1f * s.time, 10.0f + std::sin(s.time), 3.0f * s.time);
        s.hipsRotation = qv::math::euler(0, 20.0f * s.time, 5.0f);
        s.clip = static_cast<uint8_t>(i % GhostRun::ClipCount);
        s.slot = static_cast<uint8_t>(i % 6);
        run.samples.push_back(s);
    }
    return run;
}

// Puts a fresh checksum on bytes changed on purpose, so that the check
// behind the checksum is the one that speaks.
std::string resealed(std::string bytes) {
    bytes.resize(bytes.size() - 4);
    uint32_t crc = qv::Crc32::of(bytes);
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((crc >> (8 * i)) & 0xFF));
    return bytes;
}

void putFloat(std::string& bytes, size_t at, float f) {
    std::memcpy(&bytes[at], &f, 4);
}

size_t sampleAt(size_t i) {
    return GhostFile::kHeaderSize + GhostFile::kSampleSize * i;
}

// `world` on the data folder `dir`; the warnings it logs from now on.
std::vector<std::string>& warningsOf(qv::World& world, const test_support::TempDir& dir) {
    world.system<qv::DataFolder>().setRoot(dir.path().string());
    static std::vector<std::string> warnings;
    warnings.clear();
    world.log().addSink([](qv::LogLevel level, const std::string& text) {
        if (level == qv::LogLevel::Warning) warnings.push_back(text);
    });
    return warnings;
}

} // namespace

TEST(GhostFile, ARunComesBackAsItWentIn) {
    GhostRun run = makeRun(2, 3.0f);
    std::string bytes = GhostFile::encode(run);
    GhostRun back;
    std::string error;
    ASSERT_TRUE(GhostFile::decode(bytes, 2, back, error)) << error;
    EXPECT_EQ(back.stage, 2);
    EXPECT_EQ(back.clearTime, 3.0f);
    ASSERT_EQ(back.samples.size(), run.samples.size());
    for (size_t i = 0; i < run.samples.size(); ++i) {
        const GhostSample &a = run.samples[i], &b = back.samples[i];
        EXPECT_EQ(a.time, b.time);
        EXPECT_EQ(a.distance, b.distance);
        EXPECT_EQ(a.hipsPosition, b.hipsPosition);
        // The rotation is kept to 1/32767 a component: far under a degree.
        EXPECT_GT(std::fabs(glm::dot(a.hipsRotation, b.hipsRotation)), 0.99999f) << i;
        EXPECT_EQ(a.clip, b.clip);
        EXPECT_EQ(a.slot, b.slot);
    }
}

TEST(GhostFile, ASeventySecondRunIsUnder100KB) {
    std::string bytes = GhostFile::encode(makeRun(0, 70.0f));
    EXPECT_EQ(bytes.size(), GhostFile::kHeaderSize + GhostFile::kSampleSize * 1401 + 4);
    EXPECT_LT(bytes.size(), 100u * 1024u);
}

TEST(GhostFile, BadFilesAreRefusedWithTheReason) {
    const std::string good = GhostFile::encode(makeRun(0, 2.0f));
    const float nan = std::numeric_limits<float>::quiet_NaN();
    struct Case {
        const char* what;
        std::string bytes;
        const char* says;
    };
    std::string flipped = good;
    flipped[sampleAt(3) + 5] ^= 0x10;
    std::string otherVersion = good;
    otherVersion[8] = 2;
    std::string nanTime = good;
    putFloat(nanTime, sampleAt(4), nan);
    std::string backInTime = good;
    putFloat(backInTime, sampleAt(5), 0.01f);
    std::string badClip = good;
    badClip[sampleAt(2) + 28] = 9;
    std::string badSlot = good;
    badSlot[sampleAt(2) + 29] = 6;
    std::string lateSample = good;
    putFloat(lateSample, 16, 1.0f); // the clear time now falls before the last samples
    std::string zeroRotation = good;
    std::memset(&zeroRotation[sampleAt(1) + 20], 0, 8);
    // Finite, but so far out that the ghost's pose between two samples overflows.
    std::string farHips = good;
    putFloat(farHips, sampleAt(2) + 8, 3e38f);
    std::string farDistance = good;
    putFloat(farDistance, sampleAt(3) + 4, -3e38f);
    // The largest stage number a file can say: the refusal counts it from 1
    // without overflowing.
    std::string lastStage = good;
    std::memcpy(&lastStage[12], "\xff\xff\xff\x7f", 4);
    std::string hugeClear = good;
    putFloat(hugeClear, 16, 3e38f);
    const Case cases[] = {
        {"empty", "", "truncated: 0 bytes"},
        {"a records file", "quorvane-store 1\ntime_0 0x1p+6\nend 1\n", "not a ghost file"},
        {"another version", otherVersion, "format version 2"},
        {"cut short", good.substr(0, good.size() - 40), "truncated"},
        {"bytes after it", good + "xx", "2 bytes after the end"},
        {"a changed byte", flipped, "damaged: checksum"},
        {"not a number", resealed(nanTime), "sample 4: play clock"},
        {"the clock going back", resealed(backInTime), "sample 5: play clock goes back"},
        {"an unknown clip", resealed(badClip), "sample 2: unknown clip 9"},
        {"a slot past the six", resealed(badSlot), "sample 2: cable slot 6"},
        {"samples after the goal", resealed(lateSample), "outside 0 to the clear time"},
        {"no rotation", resealed(zeroRotation), "sample 1: rotation"},
        {"hips far out of the world", resealed(farHips), "sample 2: position"},
        {"a run distance far out of the world", resealed(farDistance), "sample 3: position"},
        {"the largest stage number", resealed(lastStage), "a ghost of stage 2147483648, not of"},
        {"a clear time no clock shows", resealed(hugeClear), "is not a time a clear can give"},
    };
    for (const Case& c : cases) {
        GhostRun out;
        out.stage = 77;
        std::string error;
        EXPECT_FALSE(GhostFile::decode(c.bytes, 0, out, error)) << c.what;
        EXPECT_NE(error.find(c.says), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(out.stage, 77) << c.what << ": a refused file left something behind";
    }
    // Another stage's ghost is foreign to this one.
    GhostRun out;
    std::string error;
    EXPECT_FALSE(GhostFile::decode(good, 1, out, error));
    EXPECT_EQ(error, "a ghost of stage 1, not of stage 2");
}

TEST(GhostFile, ARefusedFileIsMovedAsideAndTheStageHasNoGhost) {
    test_support::TempDir dir("qv-ghost");
    qv::World world;
    std::vector<std::string>& warnings = warningsOf(world, dir);

    // No file: no ghost, and nothing to say.
    GhostRun run;
    EXPECT_FALSE(GhostFile::load(world, 0, 2.0f, run));
    EXPECT_TRUE(warnings.empty());

    ASSERT_TRUE(GhostFile::save(world, makeRun(0, 2.0f)));
    ASSERT_TRUE(GhostFile::load(world, 0, 2.0f, run));
    EXPECT_EQ(run.samples.size(), 41u);

    // Cut short as a crash of an older writer might have left it.
    fs::path file = dir.path() / "ghosts" / "stage-0.ghost";
    fs::resize_file(file, fs::file_size(file) - 7);
    GhostRun none;
    EXPECT_FALSE(GhostFile::load(world, 0, 2.0f, none));
    EXPECT_TRUE(none.samples.empty());
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_NE(warnings[0].find("truncated"), std::string::npos) << warnings[0];
    EXPECT_NE(warnings[0].find("the stage has no ghost"), std::string::npos) << warnings[0];
    EXPECT_FALSE(fs::exists(file));
    EXPECT_TRUE(fs::exists(dir.path() / "ghosts" / "stage-0.ghost.damaged-1"));
    // Read once: the next stage build finds no file and says nothing more.
    EXPECT_FALSE(GhostFile::load(world, 0, 2.0f, none));
    EXPECT_EQ(warnings.size(), 1u);
}

// The record and the ghost of a new best are saved one after the other: a
// kill, a full disk or a read-only ghosts folder between the two leaves the
// new time beside the old run's ghost. Only the run of the stored best is
// raced; any other ghost is set aside with a warning.
TEST(GhostFile, OnlyTheRunOfTheStoredBestIsRaced) {
    test_support::TempDir dir("qv-ghost");
    qv::World world;
    std::vector<std::string>& warnings = warningsOf(world, dir);
    const fs::path file = dir.path() / "ghosts" / "stage-0.ghost";
    struct Case {
        std::optional<float> record;
        const char* says;
    } cases[] = {
        {1.5f, "a run of 2.00 s (0x1p+1), the stage's best is 1.50 s (0x1.8p+0): not the best"},
        {2.5f, "the stage's best is 2.50 s"},
        {std::nullopt, "a run of 2.00 s, and the stage has no record"},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(GhostFile::save(world, makeRun(0, 2.0f)));
        GhostRun run;
        warnings.clear();
        EXPECT_FALSE(GhostFile::load(world, 0, c.record, run)) << c.says;
        EXPECT_TRUE(run.samples.empty());
        ASSERT_EQ(warnings.size(), 1u) << c.says;
        EXPECT_NE(warnings[0].find(c.says), std::string::npos) << warnings[0];
        EXPECT_FALSE(fs::exists(file)) << c.says;
    }
    ASSERT_TRUE(GhostFile::save(world, makeRun(0, 2.0f)));
    GhostRun run;
    EXPECT_TRUE(GhostFile::load(world, 0, 2.0f, run));
    EXPECT_EQ(run.clearTime, 2.0f);
}

// A copy of the game with saving off keeps no ghost and says nothing more
// than the one line at start-up; a ghost already there is still read.
TEST(GhostFile, WithSavingOffNothingIsWrittenAndNothingMoreIsSaid) {
    test_support::TempDir dir("qv-ghost");
    qv::World first, second;
    first.system<qv::DataFolder>().setRoot(dir.path().string());
    second.system<qv::DataFolder>().setRoot(dir.path().string());
    std::string error;
    ASSERT_EQ(first.system<qv::DataFolder>().claim(error), qv::DataFolder::Claim::Ready);
    ASSERT_TRUE(GhostFile::save(first, makeRun(0, 2.0f)));
    ASSERT_EQ(second.system<qv::DataFolder>().claim(error), qv::DataFolder::Claim::InUse);
    std::vector<std::string> said;
    second.log().addSink([&](qv::LogLevel level, const std::string& text) {
        if (level == qv::LogLevel::Warning || level == qv::LogLevel::Error) said.push_back(text);
    });
    EXPECT_FALSE(GhostFile::save(second, makeRun(1, 3.0f)));
    EXPECT_FALSE(fs::exists(dir.path() / "ghosts" / "stage-1.ghost"));
    GhostRun run;
    EXPECT_TRUE(GhostFile::load(second, 0, 2.0f, run));
    EXPECT_TRUE(said.empty()) << said.front();
}
