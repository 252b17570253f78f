/*
 * Checks a challenge code and puts it in capitals.
 */
#include "game/online/ChallengeCode.h"

std::optional<std::string> ChallengeCode::normalised(std::string_view text) {
    if (text.size() != kLength) return std::nullopt;
    std::string code;
    for (char c : text) {
        // Raised before the tests, so "k7q2mx" gives "K7Q2MX", while a small "o" is refused like
        // "O".
        if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
        bool letter = c >= 'A' && c <= 'Z' && c != 'I' && c != 'O';
        bool digit = c >= '2' && c <= '9';
        if (!letter && !digit) return std::nullopt;
        code += c;
    }
    return code;
}
