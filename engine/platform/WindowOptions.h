#pragma once
// How the game's window opens: a portrait phone-sized window by default.
#include <string>
#include <string_view>

namespace qv {

struct WindowOptions {
    static constexpr int kMinSize = 200;

    std::string title = "Quorvane";
    int width = 540;
    int height = 960;
    bool fullscreen = false;
    bool vsync = true;
    // Without vsync (Xvfb, the offscreen driver) frames are spaced to this
    // rate by waiting between them; 0 runs flat out (benchmarks).
    int frameRateCap = 60;
    // Ask for an OpenGL ES 3.0 context first (the desktop GL 3.3 core
    // profile is the usual first choice; each is the other's fallback).
    bool preferGles = false;

    // Reads "WxH" (for --window), each side at least kMinSize pixels. On
    // failure, says why in `error` and leaves the size alone.
    bool parseSize(std::string_view text, std::string& error);
};

} // namespace qv
