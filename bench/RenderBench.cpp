// What a frame of stage 1's play costs the renderer's side of the program,
// a second into play at 540x960, the world standing still:
//   - gathering the 3D frame from the world (the walk of every mesh and line
//     renderer, culling, detail levels);
//   - sending the gathered frame to GL on Mesa's software rasteriser (SDL's
//     offscreen driver): the program's own calls only, the rasterising (the
//     wait for the frame) left out of the time.
// Counters: the frame's meshes and lines, and the draw calls it takes.
#include "OffscreenPlatform.h"
#include "StageOnePlay.h"
#include "engine/core/World.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/store/DataFolder.h"

#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr int kWidth = 540, kHeight = 960;

// Stage 1 a second into play, its data in a folder of its own.
struct StageOne {
    fs::path dir = fs::temp_directory_path() / ("qv-render-bench-" + std::to_string(getpid()));
    qv::World world;
    bool ok = false;

    StageOne() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        world.system<qv::DataFolder>().setRoot(dir.string());
        world.input().setScreenSize(kWidth, kHeight);
        ok = startStageOnePlay(world) != nullptr;
    }
    ~StageOne() { fs::remove_all(dir); }
};

void counters(benchmark::State& state, const qv::RenderFrame& frame) {
    state.counters["meshes"] = static_cast<double>(frame.meshes.size());
    state.counters["lines"] = static_cast<double>(frame.lines.size());
}

void BM_GatherStageOnePlay(benchmark::State& state) {
    auto game = std::make_unique<StageOne>();
    if (!game->ok) {
        state.SkipWithError("stage 1 did not get into play");
        return;
    }
    qv::RenderSystem& render = game->world.system<qv::RenderSystem>();
    qv::RenderFrame frame;
    for (auto _ : state) {
        render.buildFrame(frame, static_cast<float>(kWidth) / kHeight);
        benchmark::DoNotOptimize(frame.meshes.data());
    }
    counters(state, frame);
}
BENCHMARK(BM_GatherStageOnePlay)->Unit(benchmark::kMicrosecond);

void BM_SubmitStageOnePlay(benchmark::State& state) {
    auto game = std::make_unique<StageOne>();
    if (!game->ok) {
        state.SkipWithError("stage 1 did not get into play");
        return;
    }
    std::string error;
    auto platform = openOffscreenPlatform(game->world, kWidth, kHeight, error);
    if (!platform) {
        state.SkipWithError(error.c_str());
        return;
    }
    qv::RenderFrame frame;
    game->world.system<qv::RenderSystem>().buildFrame(frame, static_cast<float>(kWidth) / kHeight);
    qv::Renderer& renderer = platform->renderer();
    for (int i = 0; i < 5; ++i) { // uploads
        renderer.beginFrame(kWidth, kHeight);
        renderer.drawScene(frame);
        renderer.finish();
    }
    for (auto _ : state) {
        renderer.beginFrame(kWidth, kHeight);
        renderer.drawScene(frame);
        state.PauseTiming();
        renderer.finish();
        state.ResumeTiming();
    }
    counters(state, frame);
    state.counters["draw_calls"] = renderer.stats().drawCalls;
    state.SetLabel(platform->rendererDescription());
}
BENCHMARK(BM_SubmitStageOnePlay)->Unit(benchmark::kMicrosecond)->UseRealTime();

} // namespace
