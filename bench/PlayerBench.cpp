// The runner's costs: its own frame update on stage 1 (flick input, run step,
// span tracking, goal tests, speed lines, swing and the camera), a whole
// frame of play on stages 1 and 3, and whole headless runs: from the stage
// button to play, and from the button to the goal, in game seconds per wall
// second.
#include "engine/core/World.h"
#include "engine/physics/PhysicsWorld.h"
#include "game/content/GameContent.h"
#include "game/flow/MainCtrl.h"
#include "game/player/PlayerCtrl.h"
#include "game/services/devtools/DevelopmentStage.h"
#include "game/stage/StageCtrl.h"

#include <benchmark/benchmark.h>
#include <chrono>
#include <memory>

namespace {

constexpr float kDt = 1.0f / 60;

// The game on its title, ready for a stage button.
struct Game {
    qv::World world;
    MainCtrl* main = nullptr;
    PlayerCtrl* player = nullptr;

    bool boot() {
        std::string error;
        if (!registerGameContent(world, GameContentOptions{}, error)) return false;
        world.loadSceneNow(kGameSceneName);
        main = world.findObjectOfType<MainCtrl>();
        return main != nullptr;
    }
    // Presses stage button `stage` (once the title can take it); frames used.
    int press(int stage) {
        int frames = 0;
        for (; frames < 60 && !developmentStartStage(world, stage); ++frames)
            world.tick(kDt);
        return frames;
    }
    // Frames until play begins (false after ten seconds without).
    bool untilPlay(int& frames) {
        for (frames = 0; frames < 600 && !(main->stage && main->inGameFlg); ++frames)
            world.tick(kDt);
        return main->inGameFlg;
    }
};

// The game with stage `n` started and its cables settled, a second into play.
struct PlayingStage : Game {
    bool start(int n = 1) {
        if (!boot()) return false;
        press(n);
        int frames = 0;
        if (!untilPlay(frames)) return false;
        for (int i = 0; i < 60; ++i)
            world.tick(kDt);
        auto* stage = main->stage->getComponent<StageCtrl>();
        player = stage->player->getComponent<PlayerCtrl>();
        return player != nullptr;
    }
};

// Where the runner is, so that a benchmark can run on the same stretch for ever.
struct RunnerPlace {
    qv::Ref<qv::GameObject> tower;
    float distance, speed, percent;
    qv::Vec3 buf, old, old2, position;

    explicit RunnerPlace(const PlayerCtrl& p)
        : tower(p.currentPowerTower), distance(p.posDistance), speed(p.speed),
          percent(p.posPercent), buf(p.posBuf), old(p.posBufOld), old2(p.posBufOld2),
          position(p.transform().position()) {}

    void restore(PlayerCtrl& p) const {
        p.currentPowerTower = tower;
        p.posDistance = distance;
        p.posDistanceBack = distance;
        p.speed = speed;
        p.posPercent = percent;
        p.posBuf = buf;
        p.posBufOld = old;
        p.posBufOld2 = old2;
        p.transform().setPosition(position);
    }
};

void BM_PlayerFrameUpdate(benchmark::State& state) {
    auto game = std::make_unique<PlayingStage>();
    if (!game->start()) {
        state.SkipWithError("stage 1 did not start");
        return;
    }
    PlayerCtrl& p = *game->player;
    RunnerPlace place(p);
    int n = 0;
    for (auto _ : state) {
        p.update();
        // Back to the same stretch every two seconds of run.
        if (++n == 120) {
            n = 0;
            place.restore(p);
        }
    }
}
BENCHMARK(BM_PlayerFrameUpdate);

void playFrames(benchmark::State& state, int stage) {
    auto game = std::make_unique<PlayingStage>();
    if (!game->start(stage)) {
        state.SkipWithError("the stage did not start");
        return;
    }
    PlayerCtrl& p = *game->player;
    RunnerPlace place(p);
    int n = 0;
    for (auto _ : state) {
        game->world.tick(kDt);
        if (++n == 600) {
            state.PauseTiming();
            n = 0;
            place.restore(p);
            state.ResumeTiming();
        }
    }
    auto& physics = game->world.system<qv::PhysicsWorld>();
    state.counters["bodies"] = physics.simulatedBodyCount();
    state.counters["joints"] = physics.simulatedJointCount();
    state.counters["lanes"] = physics.laneCount();
}
void BM_PlayFrameStageOne(benchmark::State& state) {
    playFrames(state, 1);
}
BENCHMARK(BM_PlayFrameStageOne);

void BM_PlayFrameStageThree(benchmark::State& state) {
    playFrames(state, 3);
}
BENCHMARK(BM_PlayFrameStageThree);

// Every iteration on a freshly booted game, made and torn down outside the
// timing; `run` returns false (with the reason) when the run went wrong.
template <class Run> void onFreshGames(benchmark::State& state, Run run) {
    for (auto _ : state) {
        state.PauseTiming();
        auto game = std::make_unique<Game>();
        bool booted = game->boot();
        state.ResumeTiming();
        const char* wrong = booted ? run(*game) : "the game did not boot";
        if (wrong) {
            state.SkipWithError(wrong);
            return;
        }
        state.PauseTiming();
        game.reset();
        state.ResumeTiming();
    }
}

// Stage button to play beginning (the loading view, laying the cables and
// their settling), headless at 60 frames a second. Argument: the stage.
void BM_HeadlessPressToPlay(benchmark::State& state) {
    double gameSeconds = 0;
    onFreshGames(state, [&](Game& game) -> const char* {
        int frames = 0;
        if (game.press(static_cast<int>(state.range(0))) >= 60 || !game.untilPlay(frames))
            return "play did not begin";
        gameSeconds = frames * kDt;
        return nullptr;
    });
    state.counters["game_s"] = gameSeconds;
}
BENCHMARK(BM_HeadlessPressToPlay)
    ->Arg(1)
    ->Arg(2)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

// A whole stage headless, from the stage button to the goal: game seconds
// per wall second. Argument: the stage.
void BM_WholeStageHeadless(benchmark::State& state) {
    double gameSeconds = 0, wallSeconds = 0;
    onFreshGames(state, [&](Game& game) -> const char* {
        auto t0 = std::chrono::steady_clock::now();
        int frames = game.press(static_cast<int>(state.range(0)));
        for (; frames < 60 * 300 && !game.main->goalFlg; ++frames)
            game.world.tick(kDt);
        wallSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!game.main->goalFlg) return "the stage was not cleared";
        gameSeconds = frames * kDt;
        return nullptr;
    });
    state.counters["game_s"] = gameSeconds;
    state.counters["game_s_per_wall_s"] = gameSeconds / wallSeconds;
}
BENCHMARK(BM_WholeStageHeadless)
    ->Arg(1)
    ->Arg(3)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime()
    ->Iterations(1);

} // namespace
