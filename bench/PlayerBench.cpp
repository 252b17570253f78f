// The runner's costs on the first play stage: its own frame update (flick
// input, run step, span tracking, goal tests, speed lines, swing and the
// camera), and a whole frame of play.
#include "engine/core/World.h"
#include "game/content/DevelopmentStage.h"
#include "game/content/GameContent.h"
#include "game/flow/MainCtrl.h"
#include "game/player/PlayerCtrl.h"
#include "game/stage/StageCtrl.h"

#include <benchmark/benchmark.h>
#include <memory>

namespace {

constexpr float kDt = 1.0f / 60;

// The game with stage 1 started and its cables settled, a second into play.
struct StageOne {
    qv::World world;
    MainCtrl* main = nullptr;
    PlayerCtrl* player = nullptr;

    bool start() {
        std::string error;
        if (!registerGameContent(world, GameContentOptions{}, error)) return false;
        world.loadSceneNow(kGameSceneName);
        main = world.findObjectOfType<MainCtrl>();
        for (int i = 0; i < 60 && !developmentStartStage(world, 1); ++i)
            world.tick(kDt);
        for (int i = 0; i < 600 && !(main->stage && main->inGameFlg); ++i)
            world.tick(kDt);
        if (!main->inGameFlg) return false;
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
    auto game = std::make_unique<StageOne>();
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

void BM_PlayFrameStageOne(benchmark::State& state) {
    auto game = std::make_unique<StageOne>();
    if (!game->start()) {
        state.SkipWithError("stage 1 did not start");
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
}
BENCHMARK(BM_PlayFrameStageOne);

} // namespace
