#pragma once
// Keyboard keys the game and its tools read.
#include <string>
#include <string_view>

namespace qv {

enum class Key {
    Unknown,
    A,
    B,
    C,
    D,
    E,
    F,
    G,
    H,
    I,
    J,
    K,
    L,
    M,
    N,
    O,
    P,
    Q,
    R,
    S,
    T,
    U,
    V,
    W,
    X,
    Y,
    Z,
    Num0,
    Num1,
    Num2,
    Num3,
    Num4,
    Num5,
    Num6,
    Num7,
    Num8,
    Num9,
    Escape,
    Space,
    Return,
    Backspace,
    Tab,
    Up,
    Down,
    Left,
    Right,
    Kp0,
    Kp1,
    Kp2,
    Kp3,
    Kp4,
    Kp5,
    Kp6,
    Kp7,
    Kp8,
    Kp9,
    Count
};

// "a".."z", "0".."9", "escape", "space", "return", "up", "kp1" ... ; Unknown if none.
Key keyFromName(std::string_view name);
std::string keyName(Key key);

} // namespace qv
