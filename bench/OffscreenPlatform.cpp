/*
 * Selects the video driver through the environment before the platform opens, overwriting any
 * value already there for the whole process.
 */
#include "OffscreenPlatform.h"

#include <cstdlib>

std::unique_ptr<qv::SdlPlatform> openOffscreenPlatform(qv::World& world, int width, int height,
                                                       std::string& error) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    qv::WindowOptions o;
    o.width = width;
    o.height = height;
    o.vsync = false;
    o.frameRateCap = 0;
    return qv::SdlPlatform::open(o, world, error);
}
