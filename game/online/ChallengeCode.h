#pragma once
// A challenge link's code as the race server makes them: 6 of A-Z and 2-9
// without I and O (nothing to misread), read in any case.
#include <optional>
#include <string>
#include <string_view>

class ChallengeCode {
public:
    static constexpr size_t kLength = 6;
    // The code in capitals, or nothing when `text` is not one.
    static std::optional<std::string> normalised(std::string_view text);
};
