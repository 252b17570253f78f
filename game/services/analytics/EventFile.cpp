/*
 * Builds JSON string literals and appends finished lines to files in the data folder.
 */
#include "game/services/analytics/EventFile.h"

#include "engine/store/DataFolder.h"

#include <fmt/format.h>

bool EventFile::append(const qv::DataFolder& folder, std::string_view relative,
                       std::string_view line, std::string& error, std::size_t rotateAtBytes) {
    // The line and its break share one buffer, so a single appendFile call carries both.
    std::string bytes(line);
    bytes += '\n';
    return folder.appendFile(relative, bytes, rotateAtBytes, error);
}

std::string EventFile::quote(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, UTF-8 bytes from 0x80 up are negative; compared without this cast
        // they would fall below 0x20 and be escaped.
        auto u = static_cast<unsigned char>(c);
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            // Other control characters as escapes; UTF-8 passes through.
            if (u < 0x20)
                out += fmt::format("\\u{:04x}", u);
            else
                out += c;
        }
    }
    out += '"';
    return out;
}
