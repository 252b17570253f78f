/*
 * Opens the engine's platform on SDL's offscreen driver and hands back rendered frames as images.
 * The picture travels through a file: frame() requests a capture, runs one frame so that it gets
 * written, then reads the PNG from a temporary directory that the destructor deletes.
 */
#include "OffscreenWindow.h"

#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace qvtest {

OffscreenWindow::OffscreenWindow(qv::World& world, int w, int h, bool gles) : world_(&world) {
    // Offscreen even where a desktop is running: no windows popping up.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    qv::WindowOptions o;
    o.width = w;
    o.height = h;
    o.vsync = false;
    o.frameRateCap = 0;
    o.preferGles = gles;
    platform_ = qv::SdlPlatform::open(o, world, error_);
    dir_ = (std::filesystem::temp_directory_path() /
            ("qv-render-" + std::to_string(getpid()) + "-" + std::to_string(rand())))
               .string();
    std::filesystem::create_directories(dir_);
}

OffscreenWindow::~OffscreenWindow() {
    platform_.reset();
    // With an error_code, a failed delete can't throw out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(dir_, ec);
}

qv::Image OffscreenWindow::frame() {
    std::string path = dir_ + "/frame" + std::to_string(shots_++) + ".png";
    world_->system<qv::RenderSystem>().requestCapture(path);
    platform_->runFrame();
    qv::Image img;
    std::string error;
    // An unreadable capture comes back as a default-constructed image.
    if (!qv::Image::readPng(path, img, error)) return qv::Image();
    return img;
}

// Alpha is not compared.
float colorDistance(qv::Color a, qv::Color b) {
    return std::max({std::fabs(a.r - b.r), std::fabs(a.g - b.g), std::fabs(a.b - b.b)});
}

} // namespace qvtest
