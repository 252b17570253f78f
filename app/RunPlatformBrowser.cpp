#ifdef __EMSCRIPTEN__
#include "app/RunPlatform.h"

#include "engine/core/World.h"
#include "engine/store/BrowserStorage.h"

#include <emscripten.h>
#include <emscripten/console.h>
#include <iostream>
#include <utility>

namespace runplatform {

void echoLogLine(qv::LogLevel level, const std::string& line, std::ostream& err) {
    // In a browser the whole development log goes to the console.
    // The other lines straight to the page's output, as one string: through
    // the standard output every character is a call into the page.
    if (level == qv::LogLevel::Warning || level == qv::LogLevel::Error) {
        err << line << '\n';
    } else {
        std::cout.flush(); // anything written there before it comes first
        _emscripten_out(line.c_str());
    }
}

void reportStorageProblems(qv::World& world) {
    qv::BrowserStorage::setReport([&world](const std::string& text) { world.log().warning(text); });
}

bool replaysPlayHere(bool headless) {
    return headless;
}

int stopSignal() {
    return 0;
}

void runFrames(std::function<bool()> frame, bool headless) {
    if (headless) {
        while (frame()) {
        }
        return;
    }
    static std::function<bool()> browserFrame;
    browserFrame = std::move(frame);
    emscripten_set_main_loop(
        [] {
            if (!browserFrame()) emscripten_cancel_main_loop();
        },
        0, 1);
}

} // namespace runplatform
#endif
