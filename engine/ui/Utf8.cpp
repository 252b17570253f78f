/*
 * Decodes strictly: the lead byte gives the length, continuation bytes add six bits each, and the
 * finished value is checked before it is kept.
 */
#include "engine/ui/Utf8.h"

namespace qv {

std::vector<uint32_t> decodeUtf8(std::string_view s) {
    constexpr uint32_t kReplacement = 0xFFFD;
    std::vector<uint32_t> out;
    out.reserve(s.size());
    size_t i = 0;
    while (i < s.size()) {
        auto b0 = static_cast<uint8_t>(s[i]);
        int len = b0 < 0x80           ? 1
                  : (b0 >> 5) == 0x6  ? 2
                  : (b0 >> 4) == 0xE  ? 3
                  : (b0 >> 3) == 0x1E ? 4
                                      : 0;
        // A stray continuation byte has length 0. The size test keeps the reads below inside the
        // string when a sequence is cut off at its end.
        if (len == 0 || i + static_cast<size_t>(len) > s.size()) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        uint32_t cp = len == 1   ? b0
                      : len == 2 ? (b0 & 0x1Fu)
                      : len == 3 ? (b0 & 0x0Fu)
                                 : (b0 & 0x07u);
        bool ok = true;
        for (int k = 1; k < len; ++k) {
            auto b = static_cast<uint8_t>(s[i + static_cast<size_t>(k)]);
            if ((b & 0xC0) != 0x80) {
                ok = false;
                break;
            }
            // For E2 82 AC, cp goes from 0x2 to 0x82 to 0x20AC.
            cp = (cp << 6) | (b & 0x3Fu);
        }
        // Overlong forms, surrogates and values past U+10FFFF are not text.
        static const uint32_t kMin[5] = {0, 0, 0x80, 0x800, 0x10000};
        // C0 80 decodes to 0, below the two-byte minimum 0x80, and so yields two replacements.
        if (ok && (cp < kMin[len] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))) ok = false;
        if (!ok) {
            out.push_back(kReplacement);
            ++i;
            continue;
        }
        out.push_back(cp);
        i += static_cast<size_t>(len);
    }
    return out;
}

} // namespace qv
