#include "engine/platform/WindowOptions.h"
#include "engine/core/World.h"
#include "engine/platform/SdlPlatform.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <memory>

using namespace qv;

TEST(WindowOptions, SizesAreWidthByHeightAndAtLeastTwoHundred) {
    struct Case {
        const char* text;
        bool ok;
        int w, h;
        const char* says; // part of the error
    } cases[] = {
        {"540x960", true, 540, 960, ""},
        {"1920X1080", true, 1920, 1080, ""},
        {"200x200", true, 200, 200, ""},
        {"199x400", false, 0, 0, "at least 200"},
        {"800", false, 0, 0, "WIDTHxHEIGHT"},
        {"x600", false, 0, 0, "WIDTHxHEIGHT"},
        {"800x", false, 0, 0, "WIDTHxHEIGHT"},
        {"-800x600", false, 0, 0, "WIDTHxHEIGHT"},
        {"800x600px", false, 0, 0, "WIDTHxHEIGHT"},
        {" 800x600", false, 0, 0, "WIDTHxHEIGHT"},
        {"800x+600", false, 0, 0, "WIDTHxHEIGHT"},
        {"99999999x600", false, 0, 0, "WIDTHxHEIGHT"},
        {"20000x600", false, 0, 0, "too large"},
    };
    for (const Case& c : cases) {
        WindowOptions o;
        std::string error;
        EXPECT_EQ(o.parseSize(c.text, error), c.ok) << c.text;
        if (c.ok) {
            EXPECT_EQ(o.width, c.w);
            EXPECT_EQ(o.height, c.h);
        } else {
            EXPECT_NE(error.find(c.says), std::string::npos) << c.text << ": " << error;
            EXPECT_EQ(o.width, 540); // left alone
        }
    }
}

TEST(SdlPlatform, WithoutADisplayItSaysSoAndSuggestsHeadless) {
    for (const char* v : {"DISPLAY", "WAYLAND_DISPLAY", "SDL_VIDEODRIVER"})
        unsetenv(v);
    std::string why = SdlPlatform::displayProblem();
    EXPECT_NE(why.find("--headless"), std::string::npos) << why;
    EXPECT_EQ(why.find('\n'), std::string::npos); // one line

    World w;
    std::string error;
    EXPECT_EQ(SdlPlatform::open(WindowOptions{}, w, error), nullptr);
    EXPECT_EQ(error, why);

    setenv("WAYLAND_DISPLAY", "wayland-0", 1);
    EXPECT_EQ(SdlPlatform::displayProblem(), "");
    unsetenv("WAYLAND_DISPLAY");
    // Naming SDL's driver outright (the offscreen one for screenshots) is allowed.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    EXPECT_EQ(SdlPlatform::displayProblem(), "");
    unsetenv("SDL_VIDEODRIVER");
}

// The offscreen driver accepts a swap interval but has no display to wait
// for: frames must still be spaced to the frame-rate cap, not run flat out.
TEST(SdlPlatform, OffscreenFramesKeepToTheFrameRateCap) {
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    World w;
    WindowOptions o;
    o.width = o.height = WindowOptions::kMinSize;
    o.vsync = true;
    o.frameRateCap = 50; // 20 ms a frame
    std::string error;
    std::unique_ptr<SdlPlatform> p = SdlPlatform::open(o, w, error);
    unsetenv("SDL_VIDEODRIVER");
    if (!p) GTEST_SKIP() << "no offscreen GL here: " << error;
    p->runFrame();
    const auto start = std::chrono::steady_clock::now();
    for (int i = 0; i < 10; ++i)
        p->runFrame();
    const double ms =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
    // A slow machine only makes this longer; spinning makes it a few ms.
    EXPECT_GE(ms, 180.0);
}
