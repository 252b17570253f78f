#pragma once
// The files the stand-in reporting services keep in the data folder: one
// JSON object per line, appended by rewriting the whole file atomically, so
// a crash leaves either the old file or the new one, never half a line.
#include <string>
#include <string_view>

namespace qv {
class DataFolder;
}

class EventFile {
public:
    // Adds `line` (one JSON object, no line break) at the end of the file at
    // `relative` in the data folder, making the file and its folder if
    // missing. A file that is there but cannot be read is left alone: false
    // with the reason in `error`, as for a failed write.
    static bool append(const qv::DataFolder& folder, std::string_view relative,
                       std::string_view line, std::string& error);

    // `text` as a JSON string literal, quotes included.
    static std::string quote(std::string_view text);
};
