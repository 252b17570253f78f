// The hazards' own frame steps on the first play stage, a second into play:
// the three walking figures (step, place on the cable, turn, weight) with
// the runner's hit tests against them and the five pulses.
#include "StageOnePlay.h"
#include "engine/core/World.h"
#include "game/characters/EnemyCtrl.h"
#include "game/characters/EnemyVoltCtrl.h"
#include "game/content/GameContent.h"
#include "game/flow/MainCtrl.h"
#include "game/player/PlayerCtrl.h"
#include "game/services/devtools/DevelopmentStage.h"
#include "game/stage/StageCtrl.h"

#include <benchmark/benchmark.h>
#include <memory>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60;

struct Hazards {
    qv::World world;
    StageCtrl* stage = nullptr;
    PlayerCtrl* player = nullptr;
    std::vector<EnemyCtrl*> figures;
    std::vector<EnemyVoltCtrl*> pulses;

    bool start() {
        MainCtrl* main = startStageOnePlay(world);
        if (!main) return false;
        stage = main->stage->getComponent<StageCtrl>();
        player = stage->player->getComponent<PlayerCtrl>();
        for (auto& e : stage->enemys)
            figures.push_back(e->getComponent<EnemyCtrl>());
        for (auto& v : stage->enemyVolts)
            pulses.push_back(v->getComponent<EnemyVoltCtrl>());
        return true;
    }
};

void BM_HazardsFrameStageOne(benchmark::State& state) {
    auto game = std::make_unique<Hazards>();
    if (!game->start()) {
        state.SkipWithError("stage 1 did not start");
        return;
    }
    std::vector<float> start;
    for (EnemyCtrl* e : game->figures)
        start.push_back(e->posDistance);
    int n = 0;
    for (auto _ : state) {
        for (EnemyCtrl* e : game->figures)
            e->update();
        for (EnemyVoltCtrl* v : game->pulses)
            v->update();
        game->player->hitTests(*game->stage);
        // Back to where they started every two seconds of walk.
        if (++n == 120) {
            n = 0;
            for (size_t i = 0; i < start.size(); ++i)
                game->figures[i]->posDistance = start[i];
        }
    }
}
BENCHMARK(BM_HazardsFrameStageOne);

} // namespace
