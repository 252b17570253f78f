// Fuzz driver: the input script parser. Whatever the bytes, it either refuses
// them with a reason, or gives commands the script player can run as they
// are: finite delays and durations, positions on the screen, known keys, and
// line numbers that go forward.
#include "app/InputScript.h"
#include "engine/input/Key.h"
#include "fuzz/FuzzCheck.h"

#include <cmath>

namespace {

bool onScreen(float f) {
    return std::isfinite(f) && f >= 0 && f <= 1;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<ScriptCommand> commands;
    std::string error;
    if (!parseInputScript(fuzzText(data, size), commands, error)) {
        FUZZ_CHECK(!error.empty(), "a refusal gives a reason");
        return 0;
    }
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
        case K::Quit:
            break;
        }
    }
    return 0;
}
