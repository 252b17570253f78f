#pragma once
// The files the stand-in reporting services keep in the data folder: one
// JSON object per line, each appended in one write and flushed, so a crash
// keeps every earlier line whole. A file that reaches the size cap becomes
// "<name>.1" (replacing the one before) and a new file begins.
#include <cstddef>
#include <string>
#include <string_view>

namespace qv {
class DataFolder;
}

class EventFile {
public:
    static constexpr std::size_t kRotateAtBytes = 1u << 20;

    // Adds `line` (one JSON object, no line break) at the end of the file at
    // `relative` in the data folder, making the file and its folder if
    // missing. Something there that is not a regular file is left alone:
    // false with the reason in `error`, as for a failed write.
    static bool append(const qv::DataFolder& folder, std::string_view relative,
                       std::string_view line, std::string& error,
                       std::size_t rotateAtBytes = kRotateAtBytes);

    // `text` as a JSON string literal, quotes included.
    static std::string quote(std::string_view text);
};
