#pragma once
// A GL window of the given size on SDL's offscreen driver (Mesa's software
// rasteriser), no vsync and no frame cap: what the drawing benchmarks draw on.
#include "engine/platform/SdlPlatform.h"

#include <memory>
#include <string>

namespace qv {
class World;
}

// Null, with the reason in `error`, where no such window opens.
std::unique_ptr<qv::SdlPlatform> openOffscreenPlatform(qv::World& world, int width, int height,
                                                       std::string& error);
