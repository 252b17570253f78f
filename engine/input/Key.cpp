/*
 * Converts between key names and Key values, ignoring case when reading. Letters, digits and
 * keypad digits are computed from their offset in the enum, so each of those runs must stay
 * unbroken and in order; other keys go through one table searched in both directions.
 */
#include "engine/input/Key.h"

#include <cctype>

namespace qv {

namespace {
struct Named {
    const char* name;
    Key key;
};
// Order matters: "return" stands before "enter", so keyName() gives "return" although both names
// are read.
const Named kNamed[] = {
    {"escape", Key::Escape}, {"space", Key::Space},         {"return", Key::Return},
    {"enter", Key::Return},  {"backspace", Key::Backspace}, {"tab", Key::Tab},
    {"up", Key::Up},         {"down", Key::Down},           {"left", Key::Left},
    {"right", Key::Right},
};
} // namespace

Key keyFromName(std::string_view name) {
    std::string n;
    // std::tolower is undefined for negative values, hence the unsigned char.
    for (char c : name)
        n += static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    if (n.size() == 1) {
        char c = n[0];
        // For example, "c" gives Key::A + 2.
        if (c >= 'a' && c <= 'z') return static_cast<Key>(static_cast<int>(Key::A) + (c - 'a'));
        if (c >= '0' && c <= '9') return static_cast<Key>(static_cast<int>(Key::Num0) + (c - '0'));
    }
    if (n.size() == 3 && n[0] == 'k' && n[1] == 'p' && n[2] >= '0' && n[2] <= '9')
        return static_cast<Key>(static_cast<int>(Key::Kp0) + (n[2] - '0'));
    for (const Named& k : kNamed)
        if (n == k.name) return k.key;
    return Key::Unknown;
}

std::string keyName(Key key) {
    int k = static_cast<int>(key);
    if (key >= Key::A && key <= Key::Z)
        return std::string(1, static_cast<char>('a' + (k - static_cast<int>(Key::A))));
    if (key >= Key::Num0 && key <= Key::Num9)
        return std::string(1, static_cast<char>('0' + (k - static_cast<int>(Key::Num0))));
    if (key >= Key::Kp0 && key <= Key::Kp9)
        return "kp" + std::string(1, static_cast<char>('0' + (k - static_cast<int>(Key::Kp0))));
    for (const Named& n : kNamed)
        if (n.key == key) return n.name;
    // Reached for Unknown and Count; keyFromName() turns this text back into Unknown.
    return "unknown";
}

} // namespace qv
