// The engine demo scene at 540 x 960: frames per second through Mesa's
// software rasteriser (SDL's offscreen driver, no X server), and the CPU time
// the engine itself spends per frame, apart from the GL driver.
#include "engine/core/World.h"
#include "engine/demo/DemoScene.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>

using namespace qv;

namespace {

// Whole frames in a real window: events, tick, gathering, GL calls, the swap
// and waiting for the rasteriser (the offscreen driver's swap does not wait,
// so the frame is finished explicitly), with no vsync and no frame cap.
// Counters, milliseconds per frame: engine = events + tick + gathering the 3D
// frame and the UI; draw = issuing the GL commands; raster = swap and finish.
void runDemo(benchmark::State& state, const char* driver) {
    setenv("SDL_VIDEODRIVER", driver, 1);
    World world;
    DemoScene::load(world);
    WindowOptions o;
    o.width = 540;
    o.height = 960;
    o.vsync = false;
    o.frameRateCap = 0;
    std::string error;
    auto platform = SdlPlatform::open(o, world, error);
    if (!platform) {
        state.SkipWithError(error.c_str());
        return;
    }
    for (int i = 0; i < 10; ++i)
        platform->runFrame(); // uploads and font baking
    double engine = 0, draw = 0, raster = 0;
    for (auto _ : state) {
        platform->runFrame();
        auto start = std::chrono::steady_clock::now();
        platform->renderer().finish();
        const auto& t = platform->lastFrameTiming();
        engine += t.engine();
        draw += t.draw;
        raster += t.present + std::chrono::duration<double, std::milli>(
                                  std::chrono::steady_clock::now() - start)
                                  .count();
    }
    const double n = static_cast<double>(state.iterations());
    state.counters["fps"] = benchmark::Counter(n, benchmark::Counter::kIsRate);
    state.counters["engine_ms"] = engine / n;
    state.counters["draw_ms"] = draw / n;
    state.counters["raster_ms"] = raster / n;
    state.SetLabel(platform->rendererDescription());
}

void BM_DemoFrameSoftwareGL(benchmark::State& state) {
    runDemo(state, "offscreen");
}
BENCHMARK(BM_DemoFrameSoftwareGL)->Unit(benchmark::kMillisecond)->UseRealTime();

// The same in an X window (run under Xvfb: the picture also travels to the X
// server every frame). Skipped without DISPLAY.
void BM_DemoFrameX11(benchmark::State& state) {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        state.SkipWithError("no DISPLAY (run under xvfb-run for this one)");
        return;
    }
    runDemo(state, "x11");
}
BENCHMARK(BM_DemoFrameX11)->Unit(benchmark::kMillisecond)->UseRealTime();

// The engine's own share without any GL: the frame, then gathering what the
// renderer and the UI pass would draw.
void BM_DemoFrameEngineOnly(benchmark::State& state) {
    World world;
    world.input().setScreenSize(540, 960);
    DemoScene::load(world);
    RenderFrame frame;
    DrawList2D overlay;
    for (auto _ : state) {
        world.tick(1.0f / 60);
        world.system<RenderSystem>().buildFrame(frame, 540.0f / 960.0f);
        overlay.clear();
        world.system<UiSystem>().buildDrawList(overlay);
        benchmark::DoNotOptimize(overlay.vertices().data());
    }
    state.counters["meshes"] = static_cast<double>(frame.meshes.size());
    state.counters["ui_vertices"] = static_cast<double>(overlay.vertices().size());
}
BENCHMARK(BM_DemoFrameEngineOnly)->Unit(benchmark::kMicrosecond);

} // namespace
