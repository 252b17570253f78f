// Fuzz driver: the input script parser. Whatever the bytes, it either refuses
// them with a reason, or the text was UTF-8 and gives commands the script
// player can run as they are: finite delays and durations, positions on the
// screen, known keys, and line numbers that go forward.
#include "app/InputScript.h"
#include "engine/input/Key.h"
#include "fuzz/FuzzCheck.h"

#include <cmath>

namespace {

bool onScreen(float f) {
    return std::isfinite(f) && f >= 0 && f <= 1;
}

// Decodes every sequence and checks the code point: shortest form, no
// surrogate, nothing past U+10FFFF.
bool wellFormedUtf8(const std::string& s) {
    for (size_t i = 0; i < s.size();) {
        auto c = static_cast<unsigned char>(s[i]);
        size_t n = c < 0x80 ? 0 : (c >> 5) == 6 ? 1 : (c >> 4) == 14 ? 2 : (c >> 3) == 30 ? 3 : 9;
        if (n == 9 || i + n >= s.size()) return false;
        uint32_t cp = n == 0 ? c : c & (0x3Fu >> n);
        for (size_t k = 1; k <= n; ++k) {
            auto t = static_cast<unsigned char>(s[i + k]);
            if ((t >> 6) != 2) return false;
            cp = (cp << 6) | (t & 0x3Fu);
        }
        static const uint32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
        if (cp < kLeast[n] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return false;
        i += n + 1;
    }
    return true;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ScriptCommand> commands;
    std::string error;
    const std::string text = fuzzText(data, size);
    if (!parseInputScript(text, commands, error)) {
        FUZZ_CHECK(!error.empty(), "a refusal gives a reason");
        return 0;
    }
    const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    FUZZ_CHECK(wellFormedUtf8(bom ? text.substr(3) : text), "an accepted script is UTF-8");
    int line = 0;
    for (const ScriptCommand& c : commands) {
        FUZZ_CHECK(c.line > line, "commands keep the order of their lines");
        line = c.line;
        FUZZ_CHECK(std::isfinite(c.delay) && c.delay >= 0, "a delay is 0 s or more");
        using K = ScriptCommand::Kind;
        switch (c.kind) {
        case K::WaitLog:
        case K::Button:
            FUZZ_CHECK(!c.text.empty(), "a wait or a button names its text");
            break;
        case K::Drag:
        case K::TouchDrag:
            FUZZ_CHECK(onScreen(c.x1) && onScreen(c.y1), "a drag ends on the screen");
            FUZZ_CHECK(std::isfinite(c.seconds) && c.seconds >= 0, "a drag lasts 0 s or more");
            [[fallthrough]];
        case K::Tap:
            FUZZ_CHECK(onScreen(c.x0) && onScreen(c.y0), "a press is on the screen");
            break;
        case K::Key:
            FUZZ_CHECK(!c.keys.empty(), "a key command presses a key");
            for (const std::string& k : c.keys)
                FUZZ_CHECK(qv::keyFromName(k) != qv::Key::Unknown, "a pressed key is known");
            break;
        case K::Screen:
            FUZZ_CHECK(c.width >= 200 && c.width <= 4096 && c.height >= 200 && c.height <= 4096,
                       "a screen size is one --screen takes");
            break;
        case K::Quit:
            break;
        }
    }
    return 0;
}
