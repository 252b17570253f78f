// What a flick shows at the runner: while it is being made, the band and
// arrow on the cable it would land on, which must be the cable the jump then
// lands on; a flick the runner cannot take gets the red cross. Both are only
// drawn: a run with the marks gives the same frames, bit for bit, as the same
// run without them.
#include "PlayerWorld.h"

#include "game/race/RunRecorder.h"
#include "game/ui/FlickMarks.h"
#include "game/ui/Nudge.h"

#include <gtest/gtest.h>

namespace {

using T = qv::InputEvent::Type;
using Block = PlayerCtrl::FlickBlock;

FlickMarks& marksOf(PlayerWorld& w) {
    return *w.world.findObjectOfType<FlickMarks>();
}

// A mouse drag by `by` pixels (y up) over four frames, held one more frame at
// its end (so the marks have seen the whole drag), and let go.
void press(PlayerWorld& w, qv::Vec2 by) {
    const qv::Vec2 from(270, 400);
    qv::Input& in = w.world.input();
    in.queueEvent({T::MouseMove, from, 0, 0, qv::Key::Unknown});
    in.queueEvent({T::MouseDown, from, 0, 0, qv::Key::Unknown});
    w.tick();
    for (int i = 1; i <= 4; ++i) {
        in.queueEvent({T::MouseMove, from + by * (float(i) / 4.0f), 0, 0, qv::Key::Unknown});
        w.tick();
    }
}
void release(PlayerWorld& w) {
    w.world.input().queueEvent(
        {T::MouseUp, w.world.input().mousePosition(), 0, 0, qv::Key::Unknown});
    w.tick();
}

const qv::Vec2 kUp(0, 160), kDown(0, -160), kLeft(-200, 0), kRight(200, 0);
const qv::Vec2 kUpLeft(-110, 110), kUpRight(110, 110), kDownRight(110, -110);
const qv::Vec2 kLongUp(0, 380); // a somersault: 40 hundredths of the screen

} // namespace

TEST(FlickFeedback, TheAimNamesTheCableTheJumpThenLandsOn) {
    // One run, each flick from where the last one landed (the runner starts on slot 1).
    struct Case {
        qv::Vec2 drag;
        int lands; // the slot; -1: no cable that way
    };
    const Case cases[] = {
        {kUpLeft, 3},  {kDown, 4},   {kDown, 5}, {kDown, -1}, {kRight, 2},     {kRight, -1},
        {kUpRight, 1}, {kLongUp, 0}, {kUp, 0},   {kLeft, 3},  {kDownRight, 1}, {kLongUp, 0},
    };
    PlayerWorld w(1);
    ASSERT_TRUE(w.runUntilPlaying());
    w.tick(30);
    PlayerCtrl& p = w.player();
    p.noDamageFlg = true; // nothing on the cables interferes
    FlickMarks& marks = marksOf(w);
    for (size_t i = 0; i < std::size(cases); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(testing::Message()
                     << "flick " << i << " from slot " << p.moveActiveCableIndex);
        const int blocksBefore = p.blockedFlicks();
        press(w, c.drag);
        auto aim = marks.aim();
        release(w);
        if (c.lands < 0) {
            EXPECT_FALSE(aim);
            EXPECT_FALSE(p.jumpFlg);
            EXPECT_EQ(p.blockedFlicks(), blocksBefore + 1);
            EXPECT_EQ(p.lastFlickBlock(), Block::NoCable);
            EXPECT_TRUE(marks.crossShown());
            w.tick(30);
            EXPECT_FALSE(marks.crossShown()) << "the cross goes after a moment";
            continue;
        }
        ASSERT_TRUE(aim);
        EXPECT_EQ(aim->slot, c.lands);
        ASSERT_TRUE(p.jumpFlg);
        EXPECT_FALSE(marks.aim()) << "nothing is aimed in the air";
        ASSERT_TRUE(w.runUntil([&] { return !p.jumpFlg; }, 3.0f));
        EXPECT_EQ(p.moveActiveCableIndex, aim->slot);
        EXPECT_EQ(p.currentPowerTower.get(), aim->tower);
        // The landing cable hangs frozen until the runner lands on it (a jump in
        // place lands on the cable the take-off kicked).
        EXPECT_LT(glm::length(p.transform().position() - aim->point), c.drag == kUp ? 0.3f : 0.1f)
            << "the landing takes the span place of the frame before the last";
        EXPECT_EQ(p.blockedFlicks(), blocksBefore);
        EXPECT_FALSE(marks.crossShown());
        w.tick(30);
    }
}

namespace {

// The flicks of the second test, in order: what each one comes to.
struct BlockCase {
    const char* what;
    Block block; // None: the flick is taken
};
const BlockCase kBlockCases[] = {
    {"right from the right column: no cable that way", Block::NoCable},
    {"up-left: taken", Block::None},
    {"a flick in the air", Block::MidJump},
    {"a flick while shocked", Block::Shocked},
};

// Plays the cases on stage 1, the marks on or off, and gives every frame's digest.
std::vector<ReplayFile::Digest> playBlockCases(bool marksOn) {
    PlayerWorld w(1);
    std::vector<ReplayFile::Digest> digests;
    EXPECT_TRUE(w.runUntilPlaying());
    FlickMarks* marks = w.world.findObjectOfType<FlickMarks>();
    EXPECT_TRUE(marks);
    if (!marks) return digests;
    if (!marksOn) marks->gameObject().setActive(false);
    PlayerCtrl& p = w.player();
    Nudge& clock = *w.main().timeText->getComponent<Nudge>();
    auto run = [&](int frames) {
        for (int i = 0; i < frames; ++i) {
            w.tick();
            digests.push_back(RunRecorder::frameDigest(w.world));
        }
    };
    auto flick = [&](qv::Vec2 by) {
        press(w, by);
        release(w);
        digests.push_back(RunRecorder::frameDigest(w.world));
    };
    run(30);
    for (const BlockCase& c : kBlockCases) {
        SCOPED_TRACE(c.what);
        const int blocksBefore = p.blockedFlicks();
        switch (c.block) {
        case Block::NoCable:
            flick(kRight);
            break;
        case Block::None:
            flick(kUpLeft);
            break;
        case Block::MidJump:
            flick(kLongUp);
            run(10);
            EXPECT_TRUE(p.jumpFlg);
            flick(kDown);
            break;
        case Block::Shocked:
            p.volt();
            run(2);
            flick(kUp);
            EXPECT_TRUE(clock.nudging()) << "the clock still shakes as before";
            break;
        }
        EXPECT_EQ(p.blockedFlicks(), blocksBefore + (c.block != Block::None ? 1 : 0));
        if (c.block != Block::None) {
            EXPECT_EQ(p.lastFlickBlock(), c.block);
        }
        if (marksOn) {
            EXPECT_EQ(marks->crossShown(), c.block != Block::None);
        }
        run(150);
    }
    return digests;
}

} // namespace

TEST(FlickFeedback, AFlickGoneNowhereShowsTheCrossAndTheMarksChangeNothing) {
    // The same input with the marks and without them: the same frames.
    std::vector<ReplayFile::Digest> shown = playBlockCases(true);
    std::vector<ReplayFile::Digest> bare = playBlockCases(false);
    ASSERT_EQ(shown.size(), bare.size());
    for (size_t i = 0; i < shown.size(); ++i)
        ASSERT_EQ(shown[i], bare[i]) << "frame " << i << ": " << shown[i].differences(bare[i]);
}
