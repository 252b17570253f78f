// Keyboard flicks: arrows, arrow pairs and the number pad.
#include "game/player/KeyFlick.h"
#include "game/player/PlayerCtrl.h"

#include <gtest/gtest.h>
#include <initializer_list>
#include <optional>

namespace {

constexpr float kDt = 1.0f / 60;

// Drives a KeyFlick frame by frame, as the runner's input block does.
struct Keys {
    qv::Input input;
    KeyFlick flick;
    float now = 0;
    std::vector<qv::Vec2> made;

    // One frame with these keys going down (and the ones held last frame released).
    void frame(std::initializer_list<qv::Key> down = {}) {
        // Releases are queued ahead of the new presses, so a key named in two successive frames
        // goes up and then down again instead of counting as held.
        for (qv::Key k : held)
            input.queueEvent({qv::InputEvent::Type::KeyUp, {}, 0, 0, k});
        held.assign(down.begin(), down.end());
        for (qv::Key k : down)
            input.queueEvent({qv::InputEvent::Type::KeyDown, {}, 0, 0, k});
        input.beginFrame();
        // The clock moves on only after the read, so the first frame is read at time 0 and the
        // n-th at (n - 1)/60 s.
        if (auto v = flick.read(input, now)) made.push_back(*v);
        now += kDt;
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            frame();
    }
    std::optional<PlayerCtrl::JUMP_DIREC> direction(size_t i) const {
        // A positive speed keeps left and right as pressed; a negative one would mirror them.
        return PlayerCtrl::classifyFlick(made.at(i), 1.0f);
    }
    std::vector<qv::Key> held;
};

} // namespace

TEST(KeyFlick, AnArrowAloneIsAStraightFlickOnceTheWindowHasPassed) {
    Keys k;
    k.frame({qv::Key::Up});
    // These reads fall at 1/60 to 4/60 s after the press; the next two, at 5/60 and 6/60 s, must
    // let the lone arrow go.
    k.frames(4); // 5/60 s: still waiting for a partner
    EXPECT_TRUE(k.made.empty());
    EXPECT_TRUE(k.flick.waiting());
    k.frames(2);
    ASSERT_EQ(k.made.size(), 1u);
    EXPECT_FLOAT_EQ(glm::length(k.made[0]), KeyFlick::kLength);
    EXPECT_EQ(k.direction(0), PlayerCtrl::U);
}

TEST(KeyFlick, TwoArrowsMakeTheDiagonal) {
    struct Case {
        qv::Key first, second;
        int gapFrames;
        PlayerCtrl::JUMP_DIREC direction;
    } cases[] = {
        {qv::Key::Up, qv::Key::Right, 0, PlayerCtrl::UR},
        {qv::Key::Up, qv::Key::Left, 3, PlayerCtrl::UL},
        {qv::Key::Down, qv::Key::Left, 5, PlayerCtrl::DL},
        {qv::Key::Right, qv::Key::Down, 2, PlayerCtrl::DR},
    };
    for (const Case& c : cases) {
        Keys k;
        // Both keys must go down in one call here, since a second call would already put them a
        // frame apart.
        if (c.gapFrames == 0) {
            k.frame({c.first, c.second});
        } else {
            k.frame({c.first});
            // The second press is itself a frame, hence one less: with a gap of 3, two empty
            // frames pass and the partner is read at 3/60 s. The first arrow has been released by
            // then, so the pair rests on press times, not on both keys being held. The longest
            // gap, 5, still joins.
            k.frames(c.gapFrames - 1);
            k.frame({c.second});
        }
        // Running on past the window would bring out a second flick if the partner were also
        // counted alone.
        k.frames(10);
        ASSERT_EQ(k.made.size(), 1u) << c.gapFrames;
        EXPECT_EQ(k.direction(0), c.direction);
        // A diagonal is as long as a straight flick, not longer by the square root of two.
        EXPECT_NEAR(glm::length(k.made[0]), KeyFlick::kLength, 1e-4f);
    }
}

TEST(KeyFlick, ASecondArrowAfterTheWindowIsAFlickOfItsOwn) {
    Keys k;
    k.frame({qv::Key::Up});
    // Right is read at 7/60 s, two frames later than the widest gap that still makes a diagonal.
    k.frames(6);
    k.frame({qv::Key::Right});
    k.frames(10);
    ASSERT_EQ(k.made.size(), 2u);
    EXPECT_EQ(k.direction(0), PlayerCtrl::U);
    EXPECT_EQ(k.direction(1), PlayerCtrl::R);
}

TEST(KeyFlick, OppositeArrowsCancel) {
    Keys k;
    k.frame({qv::Key::Left, qv::Key::Right});
    k.frames(10);
    EXPECT_TRUE(k.made.empty());
    // The pair is used up, so neither arrow is left to join a later one.
    EXPECT_FALSE(k.flick.waiting());
}

TEST(KeyFlick, TheNumberPadRingAndTheTopRowDigitsGiveAllEightAtOnce) {
    struct Case {
        qv::Key key;
        PlayerCtrl::JUMP_DIREC direction;
    } cases[] = {
        {qv::Key::Kp8, PlayerCtrl::U},
        {qv::Key::Kp9, PlayerCtrl::UR},
        {qv::Key::Kp6, PlayerCtrl::R},
        {qv::Key::Kp3, PlayerCtrl::DR},
        {qv::Key::Kp2, PlayerCtrl::D},
        {qv::Key::Kp1, PlayerCtrl::DL},
        {qv::Key::Kp4, PlayerCtrl::L},
        {qv::Key::Kp7, PlayerCtrl::UL},
        // The help promises "1-9": the digits above the letters do the same.
        {qv::Key::Num8, PlayerCtrl::U},
        {qv::Key::Num9, PlayerCtrl::UR},
        {qv::Key::Num6, PlayerCtrl::R},
        {qv::Key::Num3, PlayerCtrl::DR},
        {qv::Key::Num2, PlayerCtrl::D},
        {qv::Key::Num1, PlayerCtrl::DL},
        {qv::Key::Num4, PlayerCtrl::L},
        {qv::Key::Num7, PlayerCtrl::UL},
    };
    for (const Case& c : cases) {
        Keys k;
        k.frame({c.key});
        // One frame is enough: a digit names its direction by itself and doesn't wait for a
        // partner as an arrow does.
        ASSERT_EQ(k.made.size(), 1u);
        EXPECT_EQ(k.direction(0), c.direction);
        EXPECT_NEAR(glm::length(k.made[0]), KeyFlick::kLength, 1e-4f);
    }
    Keys five;
    // The middle of the ring and zero point nowhere.
    five.frame({qv::Key::Kp5, qv::Key::Num5, qv::Key::Num0});
    five.frames(10);
    EXPECT_TRUE(five.made.empty());
}

TEST(KeyFlick, LetterKeysAndClearedArrowsMakeNothing) {
    Keys k;
    k.frame({qv::Key::Q, qv::Key::P, qv::Key::W, qv::Key::A, qv::Key::S, qv::Key::D});
    k.frames(10);
    EXPECT_TRUE(k.made.empty());
    // An arrow read while flicks are off is forgotten.
    k.frame({qv::Key::Up});
    // Up has been read and is waiting for a partner; without the clear, the frames below would
    // turn it into a flick.
    k.flick.clear();
    k.frames(10);
    EXPECT_TRUE(k.made.empty());
}
