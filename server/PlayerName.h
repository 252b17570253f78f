#pragma once
// Display names: 3 to 16 characters of ASCII letters, digits, space, '-' and
// '_', not starting or ending with a space. A new player is "runner-" and 4
// random letters or digits.
#include <string>

class PlayerName {
public:
    static constexpr size_t kMin = 3;
    static constexpr size_t kMax = 16;
    // Empty when the name may be used; else what is wrong with it, for the player.
    static std::string problem(const std::string& name);
    static std::string generated();
};
