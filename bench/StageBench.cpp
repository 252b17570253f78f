// Stage world costs and the cable tuning's three numbers, on the shipped stages:
//   - one physics step with every cable of the largest stage free (as while
//     a stage is being prepared), and with one cable free and the rest frozen
//     (as during play); the first frames after the cables are laid under the
//     direct chain solve;
//   - the settle time, in simulated seconds, of the runner's tower on every
//     stage and of the slowest tower;
//   - the cables' sag and the widest joint gap after landing kicks, and how
//     stage 1's start cable swings after one (dip, back up, frames to rest);
//   - the cost of one distance-to-span lookup.
// The game steps its cables with the direct chain solve in kPhysicsSubsteps
// passes; BM_PhysicsStepAllCablesFreeDirectChains and the loading frames
// give the step at other pass counts, with the cable template as shipped.
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/content/stage/PhysicsLayers.h"
#include "game/content/stage/StageFile.h"
#include "game/content/stage/StageTemplate.h"
#include "game/stage/CableCtrl.h"
#include "game/stage/CableMeasure.h"
#include "game/stage/PowerTowerCtrl.h"
#include "game/stage/StageCtrl.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;
const char* const kPlayStages[] = {"stage1.json", "stage2.json", "stage3.json"};

StageData loadStage(const std::string& file) {
    StageData d;
    std::string error;
    if (!readStageFile(std::string(QV_DATA_DIR) + "/stages/" + file, d, error)) d.name.clear();
    return d;
}

// A stage's row alone (no runner, hazards or visuals), set up one frame in,
// with the game's physics or `passes` solver passes per step (0: the game's).
struct BareStage {
    explicit BareStage(const StageData& d, int passes = 0) {
        configurePhysics(world);
        if (passes > 0) world.system<qv::PhysicsWorld>().setSubsteps(passes);
        StageTemplateOptions bare;
        bare.runner = bare.hazards = bare.visuals = false;
        stage = world.instantiate(stageTemplate(d, bare)).getComponent<StageCtrl>();
        world.tick(kDt);
    }
    qv::World world;
    StageCtrl* stage = nullptr;

    PowerTowerCtrl& tower(size_t k) {
        return *stage->powerTowers[k]->getComponent<PowerTowerCtrl>();
    }
    CableCtrl& cable(size_t k, int s) {
        return *tower(k).cables[static_cast<size_t>(s)]->getComponent<CableCtrl>();
    }
    float towerSpeed(size_t k) {
        float sum = 0;
        for (int s = 0; s < 6; ++s)
            sum += cable(k, s).partsVelocity();
        return sum;
    }
    int cableCount() { return 6 * static_cast<int>(stage->powerTowers.size() - 1); }
    void run(float seconds) {
        for (int i = 0; i < static_cast<int>(seconds / kDt + 0.5f); ++i)
            world.tick(kDt);
    }
};

// Arguments: the physics threads (0: one per core the process may use) and
// the passes per step (0: the game's).
void physicsStepAllCablesFree(benchmark::State& state, int passes) {
    BareStage s(loadStage("stage3.json"), passes);
    qv::PhysicsWorld& physics = s.world.system<qv::PhysicsWorld>();
    physics.setThreadCount(static_cast<int>(state.range(0)));
    s.stage->cablesCals();
    s.run(0.5f);
    for (auto _ : state)
        physics.fixedStep(kDt);
    state.counters["cables"] = s.cableCount();
    state.counters["bodies"] = physics.simulatedBodyCount();
    state.counters["threads"] = physics.threadCount();
    state.counters["passes"] = physics.substeps();
}
void BM_PhysicsStepAllCablesFree(benchmark::State& state) {
    physicsStepAllCablesFree(state, 0);
}
BENCHMARK(BM_PhysicsStepAllCablesFree)
    ->Arg(0)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();
void BM_PhysicsStepAllCablesFreeDirectChains(benchmark::State& state) {
    physicsStepAllCablesFree(state, static_cast<int>(state.range(1)));
}
BENCHMARK(BM_PhysicsStepAllCablesFreeDirectChains)
    ->Args({1, 2})
    ->Args({1, 4})
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The first frames after the cables are laid (as while a stage loads), where
// the direct chain solve closes freshly laid chains by projection. Arguments:
// frames from the laying, and passes per step (0: the game's). The time is per
// frame; slowest_step_ms is the slowest of those frames, each frame taken at
// its fastest over the iterations (a step that a busy machine stretched once
// does not count).
void BM_PhysicsLoadingFramesDirectChains(benchmark::State& state) {
    const int frames = static_cast<int>(state.range(0));
    std::vector<double> fastest(static_cast<size_t>(frames), 1e30);
    std::unique_ptr<BareStage> s;
    for (auto _ : state) {
        state.PauseTiming();
        s.reset(); // the last stage goes outside the timing
        s = std::make_unique<BareStage>(loadStage("stage3.json"), static_cast<int>(state.range(1)));
        qv::PhysicsWorld& physics = s->world.system<qv::PhysicsWorld>();
        physics.setThreadCount(1);
        s->stage->cablesCals();
        state.ResumeTiming();
        for (size_t i = 0; i < fastest.size(); ++i) {
            auto start = std::chrono::steady_clock::now();
            physics.fixedStep(kDt);
            std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - start;
            fastest[i] = std::min(fastest[i], took.count());
        }
    }
    qv::PhysicsWorld& physics = s->world.system<qv::PhysicsWorld>();
    state.counters["bodies"] = physics.simulatedBodyCount();
    state.counters["passes"] = physics.substeps();
    state.counters["per_frame"] = benchmark::Counter(
        frames, benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert);
    state.counters["first_step_ms"] = fastest.front();
    state.counters["slowest_step_ms"] = *std::max_element(fastest.begin(), fastest.end());
}
BENCHMARK(BM_PhysicsLoadingFramesDirectChains)
    ->Args({30, 4})
    ->Args({6, 0})
    ->Args({30, 0})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(5);

void BM_PhysicsStepOneCableFree(benchmark::State& state) {
    BareStage s(loadStage("stage3.json"));
    s.stage->cablesCals();
    s.run(2.0f);
    for (size_t k = 0; k < s.stage->powerTowers.size(); ++k)
        s.tower(k).cablesFix(true);
    CableCtrl& free = s.cable(3, 1);
    free.cablesFix(false);
    s.world.tick(kDt);
    qv::PhysicsWorld& physics = s.world.system<qv::PhysicsWorld>();
    float percent = 0.1f;
    for (auto _ : state) {
        // A runner's weight walking along it.
        free.calcCableWeit(percent, 1, 0);
        percent = percent > 0.95f ? 0.05f : percent + 0.004f;
        physics.fixedStep(kDt);
    }
    state.counters["cables"] = s.cableCount();
    state.counters["bodies"] = physics.simulatedBodyCount();
}
BENCHMARK(BM_PhysicsStepOneCableFree)->Unit(benchmark::kMicrosecond)->UseRealTime();

void BM_SettleTime(benchmark::State& state) {
    for (auto _ : state) {
        int n = 1;
        float slowestTower = 0;
        for (const char* file : kPlayStages) {
            StageData d = loadStage(file);
            BareStage s(d);
            s.stage->cablesCals();
            const size_t towers = s.stage->powerTowers.size() - 1;
            std::vector<float> settled(towers, -1.0f);
            for (int frame = 1; frame <= 240; ++frame) {
                s.world.tick(kDt);
                for (size_t k = 0; k < towers; ++k)
                    if (settled[k] < 0 && s.towerSpeed(k) <= 2.0f)
                        settled[k] = static_cast<float>(frame) * kDt;
            }
            float start = settled[static_cast<size_t>(d.startTower)];
            state.counters["stage" + std::to_string(n++) + "_s"] = start;
            for (float t : settled)
                slowestTower = std::max(slowestTower, t < 0 ? 99.0f : t);
        }
        state.counters["slowest_tower_s"] = slowestTower;
    }
}
BENCHMARK(BM_SettleTime)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CableShape(benchmark::State& state) {
    for (auto _ : state) {
        float sagLo = 100, sagHi = 0, worstGap = 0;
        bool finite = true;
        for (const char* file : kPlayStages) {
            BareStage s(loadStage(file));
            s.stage->cablesCals();
            s.run(2.0f);
            for (size_t k = 0; k + 1 < s.stage->powerTowers.size(); ++k)
                for (int slot = 0; slot < 6; ++slot) {
                    CableShape c = measureCable(s.cable(k, slot));
                    sagLo = std::min(sagLo, c.sagPercent);
                    sagHi = std::max(sagHi, c.sagPercent);
                }
        }
        // Landing kicks on every part of the longest and the shortest span of the largest stage.
        BareStage s(loadStage("stage3.json"));
        s.stage->cablesCals();
        s.run(2.0f);
        for (size_t k = 0; k < s.stage->powerTowers.size(); ++k)
            s.tower(k).cablesFix(true);
        size_t longest = 0, shortest = 0;
        for (size_t k = 0; k + 1 < s.stage->powerTowers.size(); ++k) {
            float len = measureCable(s.cable(k, 1)).span;
            if (len > measureCable(s.cable(longest, 1)).span) longest = k;
            if (len < measureCable(s.cable(shortest, 1)).span) shortest = k;
        }
        for (size_t k : {longest, shortest}) {
            CableCtrl& cable = s.cable(k, 1);
            cable.cablesFix(false);
            for (int part = 0; part < 30; ++part) {
                cable.calcCableWeit((static_cast<float>(part) + 0.5f) / 30.0f, 400, 0);
                s.run(1.0f);
                CableShape c = measureCable(cable);
                finite = finite && c.finite;
                worstGap = std::max(worstGap, c.worstJointGap);
            }
            cable.cablesFix(true);
        }
        // The swing after one landing kick at 0.3 of stage 1's start cable.
        StageData one = loadStage("stage1.json");
        BareStage first(one);
        first.stage->cablesCals();
        first.run(2.0f);
        for (size_t k = 0; k < first.stage->powerTowers.size(); ++k)
            first.tower(k).cablesFix(true);
        CableCtrl& landed = first.cable(static_cast<size_t>(one.startTower), one.runnerSlot);
        landed.cablesFix(false);
        first.world.tick(kDt);
        CableSwing swing = measureKick(landed, 0.3f, 400, [&] { first.world.tick(kDt); });
        state.counters["swing_dip"] = swing.dip;
        state.counters["swing_back_up"] = swing.riseBack;
        state.counters["swing_frames"] = swing.stillAfter;
        state.counters["sag_min_pct"] = sagLo;
        state.counters["sag_max_pct"] = sagHi;
        state.counters["kick_worst_gap_pct"] = worstGap * 100.0f;
        state.counters["kick_finite"] = finite ? 1 : 0;
    }
}
BENCHMARK(BM_CableShape)->Iterations(1)->Unit(benchmark::kMillisecond);

void BM_CableDistance2Percent(benchmark::State& state) {
    BareStage s(loadStage("stage3.json"));
    const StageCtrl& stage = *s.stage;
    const float end = stage.allDistance[1];
    const qv::GameObject* current = stage.powerTowers[0].get();
    float d = 0;
    for (auto _ : state) {
        // A runner's lookups: a step along, from its own current tower.
        d += 0.07f;
        if (d > end) {
            d = 0;
            current = stage.powerTowers[0].get();
        }
        StageCtrl::CablePlace p = stage.calcCableDistance2Percent(1, d, current);
        current = p.tower;
        benchmark::DoNotOptimize(p);
    }
}
BENCHMARK(BM_CableDistance2Percent);

} // namespace
