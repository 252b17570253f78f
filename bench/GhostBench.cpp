// What racing the best run costs on stage 1, a second into play, with a 70 s
// ghost on screen three units in front of the camera:
//   - the ghost's frame step: recording the runner at 20 Hz, the splits and
//     placing the ghost figure (GhostCtrl::lateUpdate);
//   - gathering the 3D frame with the ghost shown and with it hidden;
//   - drawing the 3D frame with and without the ghost's meshes on Mesa's
//     software rasteriser (SDL's offscreen driver);
//   - the ghost file of a 70 s run: its size and the time to write and read it.
#include "OffscreenPlatform.h"
#include "StageOnePlay.h"
#include "engine/core/World.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderFrame.h"
#include "engine/render/RenderSystem.h"
#include "engine/render/Renderer.h"
#include "engine/store/DataFolder.h"
#include "engine/store/KeyValueStore.h"
#include "game/content/GameContent.h"
#include "game/flow/Common.h"
#include "game/flow/MainCtrl.h"
#include "game/flow/StageRecord.h"
#include "game/player/PlayerCtrl.h"
#include "game/race/GhostCtrl.h"
#include "game/race/GhostFile.h"
#include "game/services/devtools/DevelopmentStage.h"
#include "game/stage/StageCtrl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1.0f / 60;
constexpr float kRunSeconds = 70.0f;

// A 70 s ghost standing with its hips at `hips`, turned by `turn`.
GhostRun ghostAt(qv::Vec3 hips, qv::Quat turn) {
    GhostRun run;
    run.clearTime = kRunSeconds;
    for (int i = 0; i <= static_cast<int>(kRunSeconds * GhostRun::kSampleRate); ++i) {
        GhostSample s;
        s.time = static_cast<float>(i) * GhostRun::kSampleInterval;
        s.distance = s.time;
        s.hipsPosition = hips;
        s.hipsRotation = turn;
        s.slot = 1;
        run.samples.push_back(s);
    }
    return run;
}

// The game with stage 1 a second into play, its data in a folder of its own.
struct StageOne {
    qv::World world;
    MainCtrl* main = nullptr;
    PlayerCtrl* player = nullptr;
    GhostCtrl* ghost = nullptr;

    bool start(const std::string& dataDir) {
        world.system<qv::DataFolder>().setRoot(dataDir);
        main = startStageOnePlay(world);
        if (!main) return false;
        auto* stage = main->stage->getComponent<StageCtrl>();
        player = stage->player->getComponent<PlayerCtrl>();
        ghost = stage->gameObject().getComponent<GhostCtrl>();
        return player && ghost;
    }
};

// A data folder holding a ghost of stage 1 standing where the camera looks a
// second into play, a little off its axis and three units on (found by a
// first, ghostless start).
struct GhostFolder {
    fs::path dir = fs::temp_directory_path() / ("qv-ghost-bench-" + std::to_string(getpid()));
    bool ok = false;

    GhostFolder() {
        fs::remove_all(dir);
        fs::create_directories(dir);
        StageOne probe;
        if (!probe.start(dir.string()) || !probe.main->mainCamera) return;
        qv::Transform& eye = probe.main->mainCamera->transform();
        GhostRun run =
            ghostAt(eye.position() + 3.0f * eye.forward() + 0.6f * eye.right(), eye.rotation());
        // Only the run of the stored best time is raced: the record goes with it.
        qv::KeyValueStore& store = probe.world.system<qv::KeyValueStore>();
        store.setFloat(StageRecord::key(run.stage), run.clearTime);
        ok = GhostFile::save(probe.world, run) && store.save();
    }
    ~GhostFolder() { fs::remove_all(dir); }
};

void BM_GhostFrameStep(benchmark::State& state) {
    GhostFolder folder;
    auto game = std::make_unique<StageOne>();
    if (!folder.ok || !game->start(folder.dir.string()) || !game->ghost->ghost()) {
        state.SkipWithError("stage 1 with a ghost did not start");
        return;
    }
    // The clock moves a frame per step, so a sample is taken every third one.
    MainCtrl& main = *game->main;
    float clock = main.currentTime;
    int n = 0;
    for (auto _ : state) {
        main.currentTime += kDt;
        game->ghost->lateUpdate();
        if (++n == 600) {
            // Ten seconds on: play begins again, with a fresh recording.
            state.PauseTiming();
            n = 0;
            main.currentTime = clock;
            main.inGameFlg = false;
            game->ghost->lateUpdate();
            main.inGameFlg = true;
            game->ghost->lateUpdate();
            state.ResumeTiming();
        }
    }
}
BENCHMARK(BM_GhostFrameStep);

// A whole play frame and the gathering of its 3D frame; arg 1: racing the
// ghost (recording, the ghost figure with its animator, the splits), 0: the
// ghost's component switched off and its figure hidden.
void BM_PlayFrameWithGhost(benchmark::State& state) {
    GhostFolder folder;
    auto game = std::make_unique<StageOne>();
    if (!folder.ok || !game->start(folder.dir.string()) || !game->ghost->ghostFigure()) {
        state.SkipWithError("stage 1 with a ghost did not start");
        return;
    }
    if (state.range(0) == 0) {
        game->ghost->setEnabled(false);
        game->ghost->ghostFigure()->setActive(false);
    }
    qv::RenderSystem& render = game->world.system<qv::RenderSystem>();
    qv::RenderFrame frame;
    for (auto _ : state) {
        game->world.tick(kDt);
        render.buildFrame(frame, 540.0f / 960.0f);
    }
    state.counters["meshes"] = static_cast<double>(frame.meshes.size());
}
// Ten seconds of play from a second in, each repetition on a fresh game.
BENCHMARK(BM_PlayFrameWithGhost)->Arg(0)->Arg(1)->Iterations(600);

// Gathering the 3D frame; arg 1: the ghost shown, 0: hidden.
void BM_GatherFrameWithGhost(benchmark::State& state) {
    GhostFolder folder;
    auto game = std::make_unique<StageOne>();
    if (!folder.ok || !game->start(folder.dir.string()) || !game->ghost->ghostFigure()) {
        state.SkipWithError("stage 1 with a ghost did not start");
        return;
    }
    game->ghost->ghostFigure()->setActive(state.range(0) != 0);
    qv::RenderSystem& render = game->world.system<qv::RenderSystem>();
    qv::RenderFrame frame;
    for (auto _ : state) {
        render.buildFrame(frame, 540.0f / 960.0f);
        benchmark::DoNotOptimize(frame.meshes.data());
    }
    state.counters["meshes"] = static_cast<double>(frame.meshes.size());
}
BENCHMARK(BM_GatherFrameWithGhost)->Arg(0)->Arg(1);

// Drawing the gathered 3D frame on the software rasteriser and waiting for
// it; arg 1: with the ghost's meshes, 0: without them.
void BM_DrawFrameWithGhost(benchmark::State& state) {
    GhostFolder folder;
    auto game = std::make_unique<StageOne>();
    if (!folder.ok || !game->start(folder.dir.string()) || !game->ghost->ghostFigure()) {
        state.SkipWithError("stage 1 with a ghost did not start");
        return;
    }
    std::string error;
    auto platform = openOffscreenPlatform(game->world, 540, 960, error);
    if (!platform) {
        state.SkipWithError(error.c_str());
        return;
    }
    qv::RenderFrame frame;
    game->world.system<qv::RenderSystem>().buildFrame(frame, 540.0f / 960.0f);
    if (state.range(0) == 0) {
        std::vector<const qv::Mesh*> ghostMeshes;
        for (auto* r : game->ghost->ghostFigure()->getComponentsInChildren<qv::MeshRenderer>())
            ghostMeshes.push_back(r->mesh().get());
        std::erase_if(frame.meshes, [&](const qv::RenderFrame::MeshItem& m) {
            return std::find(ghostMeshes.begin(), ghostMeshes.end(), m.mesh.get()) !=
                   ghostMeshes.end();
        });
    }
    qv::Renderer& renderer = platform->renderer();
    for (int i = 0; i < 5; ++i) { // uploads
        renderer.beginFrame(540, 960);
        renderer.drawScene(frame);
        renderer.finish();
    }
    for (auto _ : state) {
        renderer.beginFrame(540, 960);
        renderer.drawScene(frame);
        renderer.finish();
    }
    state.counters["meshes"] = static_cast<double>(frame.meshes.size());
    state.SetLabel(platform->rendererDescription());
}
BENCHMARK(BM_DrawFrameWithGhost)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond)->UseRealTime();

// The ghost file of a 70 s run: written and read back; its size in bytes.
void BM_GhostFile70s(benchmark::State& state) {
    GhostRun run = ghostAt(qv::Vec3(0, 10, 0), qv::math::identity());
    std::string bytes;
    for (auto _ : state) {
        bytes = GhostFile::encode(run);
        GhostRun back;
        std::string error;
        benchmark::DoNotOptimize(GhostFile::decode(bytes, 0, back, error));
    }
    state.counters["bytes"] = static_cast<double>(bytes.size());
}
BENCHMARK(BM_GhostFile70s);

} // namespace
