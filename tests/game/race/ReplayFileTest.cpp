// Replay files: what is written reads back whole, and anything else (a
// changed byte, a cut-off end, another kind of file, a count or a value that
// cannot be) is refused with what is wrong.
#include "game/race/ReplayFile.h"

#include "engine/data/Crc32.h"

#include <cstring>
#include <gtest/gtest.h>
#include <limits>

namespace {

// Sets only the type and the position; a finger id or a key is filled in by the caller, as
// smallRun does for its touch and its key event.
qv::InputEvent event(qv::InputEvent::Type t, float x, float y) {
    qv::InputEvent e;
    e.type = t;
    e.position = qv::Vec2(x, y);
    return e;
}

// A short run: a mouse flick, a finger flick, a key.
ReplayFile smallRun() {
    using T = qv::InputEvent::Type;
    // The tests below lean on these values: they change one field and expect the refusal to name
    // just that one, so the run as it stands must be accepted. A new value here has to stay within
    // the limits those tests check.
    ReplayFile f;
    f.gameVersion = "0.1";
    f.screenWidth = 540;
    f.screenHeight = 960;
    f.stageIndex = 3;
    f.start = ReplayFile::Start::NextStage;
    f.previousStageIndex = 2;
    f.view = "Clear";
    f.seed = 2;
    f.draws = 987654321;
    f.clock = {12.5, 13.25, 0.004, 1.0f};
    f.startFrameDt = 0.015f;
    f.playClock = 53.7f;
    f.stageClearFlg = true;
    f.cleared = true;
    f.clearTime = 1.5f;
    // Each landing is frame, slot, distance. The frames must rise from one landing to the next,
    // here 2 then 4, and may not go past the five frames made below.
    f.landings = {{2, 3, 3.5f}, {4, 0, 7.25f}};
    for (int k = 0; k < 5; ++k) {
        ReplayFile::Frame fr;
        // Each frame gets a different time, from about 0.0167 s to 0.0207 s, so frames that come
        // back in another order do not compare equal.
        fr.dt = 1.0f / 60 + 0.001f * static_cast<float>(k);
        const auto u = 0x9E3779B9u * static_cast<std::uint32_t>(k + 1);
        // Five different words per frame: mixed up while reading, they would serialize to other
        // bytes.
        fr.digest = {u, u ^ 1u, u ^ 2u, u ^ 4u, u ^ 8u};
        f.frames.push_back(fr);
    }
    f.frames[0].events = {event(T::MouseMove, 270, 300), event(T::MouseDown, 270, 300)};
    f.frames[1].events = {event(T::MouseUp, 100, 480)};
    qv::InputEvent touch = event(T::TouchDown, 10, 20);
    // Needs more than 32 bits; cut to 32 it would read back as 0.
    touch.fingerId = 1LL << 40;
    f.frames[2].events = {touch};
    qv::InputEvent key;
    key.type = T::KeyDown;
    key.key = qv::Key::Space;
    f.frames[3].events = {key};
    // Together the frames hold all three states of this optional: true here, false in the next
    // frame, and unset in the ones before, which must not come back as false.
    f.frames[3].appPaused = true;
    f.frames[4].appPaused = false;
    return f;
}

// The bytes with a new checksum, as a file made on purpose would have.
std::string resealed(std::string bytes) {
    // The checksum is the last four bytes and covers everything before them, so the old one is cut
    // off first. The input must have at least four bytes, or the size wraps round.
    bytes.resize(bytes.size() - 4);
    std::uint32_t c = qv::Crc32::of(bytes);
    // Lowest byte first: a checksum of 0x11223344 is appended as 44 33 22 11.
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<char>((c >> (8 * i)) & 0xFF));
    return bytes;
}

// The expectation does not stop the test, so bytes that are wrongly accepted fail here and the
// caller still gets whatever text is in `error`.
std::string refusal(const std::string& bytes) {
    ReplayFile f;
    std::string error;
    EXPECT_FALSE(ReplayFile::parse(bytes, f, error));
    return error;
}

} // namespace

TEST(ReplayFile, ReadsBackWhatWasWritten) {
    ReplayFile f = smallRun();
    ReplayFile back;
    std::string error;
    ASSERT_TRUE(ReplayFile::parse(f.serialize(), back, error)) << error;
    // Comparing the bytes covers each field that is written, but a field that serialize() left out
    // would be missing on both sides. The checks below look at single fields for that reason.
    EXPECT_EQ(back.serialize(), f.serialize());
    EXPECT_EQ(back.start, ReplayFile::Start::NextStage);
    EXPECT_EQ(back.draws, 987654321u);
    // Exact on purpose: 0.004 passed through a float would no longer equal the double.
    EXPECT_EQ(back.clock.fixedAccumulator, 0.004);
    EXPECT_EQ(back.frames[2].events[0].fingerId, 1LL << 40);
    EXPECT_EQ(back.frames[3].events[0].key, qv::Key::Space);
    EXPECT_EQ(back.frames[1].events[0].position, qv::Vec2(100, 480));
    EXPECT_EQ(back.landings, f.landings);
    EXPECT_EQ(back.frames[3].appPaused, std::optional<bool>(true));
    EXPECT_EQ(back.frames[4].appPaused, std::optional<bool>(false));
    EXPECT_FALSE(back.frames[2].appPaused.has_value());
}

// One file a stage, however often NEXT STAGE has gone round the stages.
TEST(ReplayFile, EachStageKeepsOneLastRunFile) {
    struct Case {
        int stageIndex, stageCount;
        const char* path;
    };
    // The index wraps by the stage count: 7 of 3 gives 7 % 3 = 1. With a count of 0 there is
    // nothing to divide by and the index is used as it is.
    const Case cases[] = {
        {0, 3, "replays/last-stage-0.qvreplay"}, {2, 3, "replays/last-stage-2.qvreplay"},
        {3, 3, "replays/last-stage-0.qvreplay"}, {7, 3, "replays/last-stage-1.qvreplay"},
        {5, 0, "replays/last-stage-5.qvreplay"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ReplayFile::lastRunPath(c.stageIndex, c.stageCount), c.path)
            << c.stageIndex << " of " << c.stageCount;
}

TEST(ReplayFile, EveryChangedByteAndEveryCutIsRefused) {
    const std::string good = smallRun().serialize();
    // XOR with a value other than zero changes the byte whatever it was, so no round tests the
    // good file by accident. The three masks flip the lowest bit, the highest bit and all eight.
    for (size_t i = 0; i < good.size(); ++i)
        for (unsigned char flip : {0x01u, 0x80u, 0xFFu}) {
            std::string bad = good;
            bad[i] = static_cast<char>(static_cast<unsigned char>(bad[i]) ^ flip);
            ReplayFile f;
            std::string error;
            ASSERT_FALSE(ReplayFile::parse(bad, f, error)) << "byte " << i;
            ASSERT_FALSE(error.empty());
        }
    for (size_t n = 0; n < good.size(); ++n)
        ASSERT_FALSE(refusal(good.substr(0, n)).empty()) << "cut to " << n;
    // One byte missing or one too many shifts the four bytes taken as the checksum, so both are
    // reported as damage.
    EXPECT_NE(refusal(good.substr(0, good.size() - 1)).find("damaged"), std::string::npos);
    EXPECT_NE(refusal(good + "x").find("damaged"), std::string::npos);
}

TEST(ReplayFile, RefusalsNameWhatIsWrong) {
    const std::string good = smallRun().serialize();
    // Offsets of a few fields in the small run's file.
    const size_t version = 8, screen = 12 + 2 + 3;
    // Overwrites bytes in place, so later fields keep their offsets, and renews the checksum so
    // that parsing gets as far as the changed field. Callers pass an explicit length because a
    // plain literal would end at its first zero byte. Numbers are lowest byte first: 00 40 00 00
    // is 16384.
    auto patch = [&](size_t at, const std::string& bytes) {
        std::string b = good;
        b.replace(at, bytes.size(), bytes);
        return resealed(b);
    };
    ReplayFile noFrames = smallRun();
    // The landings go too, since a landing in a run without frames would be refused for its own
    // sake.
    noFrames.landings.clear();
    noFrames.frames.clear();
    ReplayFile lyingLanding = smallRun();
    // Added at the end, after frame 4, so the order still rises and only the run's length of 5 is
    // broken.
    lyingLanding.landings.push_back({9, 1, 1});
    ReplayFile badDt = smallRun();
    // Index 4 is reported as "frame 5": the message counts frames from 1.
    badDt.frames[4].dt = 0.5f;
    ReplayFile noButton = smallRun();
    noButton.start = ReplayFile::Start::StageButton;
    noButton.stageButton = 0;
    ReplayFile badSlot = smallRun();
    badSlot.landings[0].slot = 6;
    ReplayFile nanPlayClock = smallRun();
    nanPlayClock.playClock = std::numeric_limits<float>::quiet_NaN();
    // Only without frames is the count the last field; with frames, their data would follow it.
    // The patch claims 0xFFFF, or 65535, frames and none are there.
    std::string lyingCount = noFrames.serialize();
    // The frame count is the last field before the checksum.
    lyingCount = resealed(lyingCount.replace(lyingCount.size() - 8, 4, "\xff\xff\x00\x00", 4));

    struct Case {
        std::string bytes;
        const char* says;
    } cases[] = {
        {"", "not a replay file"},
        {"\x89PNG\r\n\x1a\n0000000000000", "not a replay file"},
        {"quorvane-store 1\nend 0\n", "not a replay file"},
        {"QVREPLAY", "truncated"},
        {patch(version, std::string("\x02\0\0\0", 4)), "recorded by an older version of the game"},
        {patch(version, std::string("\x04\0\0\0", 4)), "format 4 is not one this game reads"},
        {patch(screen, std::string("\x10\0\0\0", 4)), "screen size 16x960"},
        {patch(screen, std::string("\0\x40\0\0\0\x40\0\0", 8)), "screen size 16384x16384"},
        {lyingCount, "fewer frames than counted"},
        {lyingLanding.serialize(), "a landing is in frame 9, the run has 5"},
        {badDt.serialize(), "frame 5: frame time 0.5"},
        {badSlot.serialize(), "slot 6 is not 0 to 5"},
        {noButton.serialize(), "stage number 0 is not 1 or more"},
        {nanPlayClock.serialize(), "the play clock is not a number"},
    };
    // RETRY after ten NEXT STAGEs presses stage button 11: a run like any other.
    ReplayFile retry = noButton, back;
    retry.stageButton = 11;
    std::string error;
    EXPECT_TRUE(ReplayFile::parse(retry.serialize(), back, error)) << error;
    for (const Case& c : cases)
        EXPECT_NE(refusal(c.bytes).find(c.says), std::string::npos)
            << c.says << " / got: " << refusal(c.bytes);
}

// Every value behind the checksum is bounded before the game uses it: a file
// made on purpose, checksum and all, cannot make the playback overflow a
// number, wait for a view that never comes, draw random words for minutes, run
// for days of frames or print without end.
TEST(ReplayFile, ValuesAFileMadeOnPurposeCannotHave) {
    // Changes the run before it is serialized, so the checksum already fits the bad value and no
    // resealing is needed. This relies on serialize() writing values without checking them.
    auto with = [](auto change) {
        ReplayFile f = smallRun();
        change(f);
        return f.serialize();
    };
    struct Case {
        std::string bytes;
        const char* says;
    } cases[] = {
        {with([](ReplayFile& f) { f.previousStageIndex = 2147483647; }),
         "previous stage index 2147483647 is outside 0..1000000"},
        {with([](ReplayFile& f) { f.stageIndex = -1; }), "stage index -1 is outside"},
        {with([](ReplayFile& f) { f.stageButton = 2147483647; }), "stage number 2147483647"},
        {with([](ReplayFile& f) { f.view = "nope"; }), "the view 'nope' is not one"},
        {with([](ReplayFile& f) { f.view = "CheckDialog"; }), "'CheckDialog' is not one"},
        {with([](ReplayFile& f) { f.view = "title"; }), "'title' is not one"},
        {with([](ReplayFile& f) { f.view = std::string("Loading\0", 8); }), "'Loading\\x00'"},
        {with([](ReplayFile& f) { f.draws = 10'000'000'000ull; }), "10000000000 random draws"},
        {with([](ReplayFile& f) { f.draws = ~0ull; }), "random draws is more than"},
        {with([](ReplayFile& f) {
             // 50,000 frames of a third of a second make about 16,667 s, over the 14,400 s limit.
             // Each frame time is acceptable alone, so only the sum can be refused.
             f.frames.resize(50'000);
             for (auto& fr : f.frames)
                 fr.dt = 1.0f / 3.0f;
         }),
         "the frame times add up to more than 14400 s"},
        {with([](ReplayFile& f) {
             // NaN makes every ordered comparison false, so a test for "too large" or "too small"
             // alone would let it through.
             f.landings[1].distance = std::numeric_limits<float>::quiet_NaN();
         }),
         "landing 2: run distance nan is not a number"},
        {with([](ReplayFile& f) { f.landings[1].distance = 3e38f; }), "landing 2: run distance"},
        {with([](ReplayFile& f) { f.landings[1].frame = 2; }),
         "landing 2 is in frame 2, not after"},
        {with([](ReplayFile& f) { f.frames[0].events[0].position.x = 1e30f; }),
         "frame 1: an event position is not a number within"},
        {with([](ReplayFile& f) { f.clock.time = -1; }), "the clock is out of range"},
        {with([](ReplayFile& f) { f.clock.unscaledTime = 1e300; }), "the clock is out of range"},
        {with([](ReplayFile& f) { f.playClock = 3e38f; }), "the play clock is not a number"},
        {with([](ReplayFile& f) { f.clearTime = -2; }), "the clear time -2 is not"},
    };
    // Looks for a part of the message only, so the wording around it may change, but the offending
    // value or field has to stay in it.
    for (const Case& c : cases)
        EXPECT_NE(refusal(c.bytes).find(c.says), std::string::npos)
            << c.says << " / got: " << refusal(c.bytes);

    // The edges themselves are runs like any other.
    std::string error;
    ReplayFile back;
    // The limits are inclusive: 4096 pixels a side, stage index 1,000,000 and exactly kMaxDraws
    // must pass. All are set in one run, so on a failure the printed error tells which was
    // refused.
    EXPECT_TRUE(ReplayFile::parse(with([](ReplayFile& f) {
                                      f.screenWidth = f.screenHeight = 4096;
                                      f.stageIndex = f.previousStageIndex = 1'000'000;
                                      f.draws = ReplayFile::kMaxDraws;
                                      f.view = "StageSelect";
                                  }),
                                  back, error))
        << error;
    // A run started from the world list's RACE.
    EXPECT_TRUE(ReplayFile::parse(with([](ReplayFile& f) { f.view = "World"; }), back, error))
        << error;
    // The view must come back as written, not merely be accepted; `back` still held "StageSelect"
    // from the parse before.
    EXPECT_EQ(back.view, "World");
}
