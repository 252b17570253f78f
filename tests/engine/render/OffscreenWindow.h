#pragma once
// A real SDL window and GL context on SDL's offscreen driver (Mesa, no X
// server): what the renderer tests draw into.
#include "engine/core/World.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/Image.h"

#include <memory>
#include <string>

namespace qvtest {

class OffscreenWindow {
public:
    // Opens a w x h window for `world`; check ok() (and why()) before use.
    OffscreenWindow(qv::World& world, int w, int h, bool gles);
    ~OffscreenWindow();

    bool ok() const { return platform_ != nullptr; }
    const std::string& why() const { return error_; }
    qv::SdlPlatform& platform() { return *platform_; }

    // Runs one frame and returns what it showed, read back from the PNG the
    // engine's screen capture wrote.
    qv::Image frame();

private:
    qv::World* world_;
    std::unique_ptr<qv::SdlPlatform> platform_;
    std::string error_;
    std::string dir_;
    int shots_ = 0;
};

// Colour distance, channel by channel (largest difference).
float colorDistance(qv::Color a, qv::Color b);

} // namespace qvtest
