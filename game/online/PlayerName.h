#pragma once
// The names the race server takes for a player: 3 to 16 ASCII letters,
// digits, spaces, '-' and '_', not starting or ending with a space. Checked
// before anything is sent, so a bad --name or name field is told at once.
#include <string>

class PlayerName {
public:
    static constexpr std::size_t kMin = 3;
    static constexpr std::size_t kMax = 16;
    // false with the reason ("a name may hold only letters, digits, spaces, '-' and '_'").
    static bool valid(const std::string& name, std::string& error);
};
