/*
 * Turns key presses into flick vectors. A pad or digit key gives its vector at once, while arrows
 * add up in sum_ until a second one arrives or the window has passed, and finish then scales the
 * sum. read must run every frame, as it looks at key-down edges and checks the window there.
 */
#include "game/player/KeyFlick.h"

#include <cmath>

namespace {

struct KeyDirection {
    qv::Key key;
    qv::Vec2 direction;
};

constexpr float kDiag = 0.70710678f;

const KeyDirection kArrows[] = {
    {qv::Key::Up, {0, 1}},
    {qv::Key::Down, {0, -1}},
    {qv::Key::Left, {-1, 0}},
    {qv::Key::Right, {1, 0}},
};

// The top-row digits mean what the pad's do, for keyboards without a pad.
const KeyDirection kPad[] = {
    {qv::Key::Kp8, {0, 1}},   {qv::Key::Kp9, {kDiag, kDiag}},
    {qv::Key::Kp6, {1, 0}},   {qv::Key::Kp3, {kDiag, -kDiag}},
    {qv::Key::Kp2, {0, -1}},  {qv::Key::Kp1, {-kDiag, -kDiag}},
    {qv::Key::Kp4, {-1, 0}},  {qv::Key::Kp7, {-kDiag, kDiag}},
    {qv::Key::Num8, {0, 1}},  {qv::Key::Num9, {kDiag, kDiag}},
    {qv::Key::Num6, {1, 0}},  {qv::Key::Num3, {kDiag, -kDiag}},
    {qv::Key::Num2, {0, -1}}, {qv::Key::Num1, {-kDiag, -kDiag}},
    {qv::Key::Num4, {-1, 0}}, {qv::Key::Num7, {-kDiag, kDiag}},
};

} // namespace

std::optional<qv::Vec2> KeyFlick::read(const qv::Input& input, float now) {
    // The pad says exactly what it means: no waiting.
    for (const KeyDirection& k : kPad)
        if (input.keyDown(k.key)) {
            // Drops a waiting arrow, which would otherwise fire as a second flick later.
            clear();
            return k.direction * kLength;
        }

    for (const KeyDirection& k : kArrows) {
        if (!input.keyDown(k.key)) continue;
        if (arrows_ == 0) firstAt_ = now;
        sum_ += k.direction;
        ++arrows_;
    }
    if (arrows_ >= 2) return finish();
    if (arrows_ == 1 && now - firstAt_ >= kPairWindow) return finish();
    return std::nullopt;
}

void KeyFlick::clear() {
    sum_ = qv::Vec2(0, 0);
    arrows_ = 0;
}

std::optional<qv::Vec2> KeyFlick::finish() {
    qv::Vec2 sum = sum_;
    clear();
    float len = std::sqrt(sum.x * sum.x + sum.y * sum.y);
    if (len < 0.5f) return std::nullopt; // opposite arrows cancel out
    // Up and right sum to (1, 1), length 1.414, and come out as about (14.1, 14.1).
    return sum / len * kLength;
}
