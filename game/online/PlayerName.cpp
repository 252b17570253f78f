/*
 * Checks a player name by length, then characters, then outer spaces, and puts the first rule
 * broken into the error text.
 */
#include "game/online/PlayerName.h"

#include <cctype>
#include <fmt/format.h>

bool PlayerName::valid(const std::string& name, std::string& error) {
    if (name.size() < kMin || name.size() > kMax) {
        error = fmt::format("a name has {} to {} characters", kMin, kMax);
        return false;
    }
    for (char c : name) {
        auto u = static_cast<unsigned char>(c);
        // Refusing bytes from 0x80 up keeps names ASCII whatever the locale, so size() counts
        // characters.
        if (u >= 0x80 || !(std::isalnum(u) || c == ' ' || c == '-' || c == '_')) {
            error = "a name may hold only letters, digits, spaces, '-' and '_'";
            return false;
        }
    }
    if (name.front() == ' ' || name.back() == ' ') {
        error = "a name may not start or end with a space";
        return false;
    }
    return true;
}
