// The two heaviest frames of a stage's loading in the game itself (the game
// scene, a stage started as its button starts it, fixed 1/60 s frames, one
// physics thread):
//   - the frame on which the loading view's transition ends and the stage
//     lays its cables (the time of the benchmark);
//   - the frame after it, which runs the first physics step of the freshly
//     laid cables and fits their end pieces (first_step_frame_ms);
//   - the eighth frame after the lay-out (steady_frame_ms), the cables still
//     free but their chains closed: what a step costs once the first one's
//     work is done.
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/content/GameContent.h"
#include "game/flow/MainCtrl.h"
#include "game/services/devtools/DevelopmentStage.h"
#include "game/stage/CableCtrl.h"
#include "game/stage/PowerTowerCtrl.h"
#include "game/stage/StageCtrl.h"

#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace {

constexpr float kDt = 1.0f / 60.0f;

double frameMs(qv::World& world) {
    auto t0 = std::chrono::steady_clock::now();
    world.tick(kDt);
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - t0).count();
}

// The memory the last world freed goes back to the system, so that this one
// pays for fresh pages as the game's first stage of a run does.
void freshHeap() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}

bool cablesLaid(MainCtrl& main) {
    StageCtrl* stage = main.stage ? main.stage->getComponent<StageCtrl>() : nullptr;
    if (!stage || stage->powerTowers.empty() || !stage->powerTowers[0]) return false;
    auto* tower = stage->powerTowers[0]->getComponent<PowerTowerCtrl>();
    if (!tower || tower->cables.empty() || !tower->cables[0]) return false;
    auto* cable = tower->cables[0]->getComponent<CableCtrl>();
    return cable && !cable->cableParts.empty();
}

// Argument: the stage number.
void BM_CableLayout(benchmark::State& state) {
    const int stageNumber = static_cast<int>(state.range(0));
    double firstStep = 0, steady = 0;
    for (auto _ : state) {
        freshHeap();
        auto world = std::make_unique<qv::World>();
        std::string error;
        if (!registerGameContent(*world, GameContentOptions{}, error)) {
            state.SkipWithError(error.c_str());
            return;
        }
        world->loadSceneNow(kGameSceneName);
        world->system<qv::PhysicsWorld>().setThreadCount(1);
        MainCtrl* main = world->findObjectOfType<MainCtrl>();
        for (int i = 0; i < 60 && main && !developmentStartStage(*world, stageNumber); ++i)
            world->tick(kDt);
        double layout = -1;
        for (int i = 0; i < 120 && main && layout < 0; ++i) {
            double ms = frameMs(*world);
            if (cablesLaid(*main)) layout = ms;
        }
        if (layout < 0) {
            state.SkipWithError("the stage never laid its cables");
            return;
        }
        firstStep += frameMs(*world);
        for (int i = 0; i < 6; ++i)
            world->tick(kDt);
        steady += frameMs(*world);
        state.SetIterationTime(layout / 1000.0);
        state.PauseTiming();
        world.reset();
        state.ResumeTiming();
    }
    const auto n = static_cast<double>(state.iterations());
    state.counters["first_step_frame_ms"] = firstStep / n;
    state.counters["steady_frame_ms"] = steady / n;
}
BENCHMARK(BM_CableLayout)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Iterations(3)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

} // namespace
