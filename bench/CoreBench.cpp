// Frame-loop costs: an empty frame, many components, routines and tweens in flight.
#include "engine/core/World.h"
#include "engine/tween/TweenSystem.h"

#include <benchmark/benchmark.h>

using namespace qv;

namespace {

struct Spinner : Component {
    float angle = 0;
    void update() override { angle += world().time().deltaTime; }
};

// At 1/60 s a frame the 0.05 s wait spans about three frames and NextFrame adds another, so a
// routine resumes on only some frames.
struct Sleeper : Component {
    Routine loop() {
        while (true) {
            co_await WaitSeconds{0.05f};
            ++wakes;
            co_await NextFrame{};
        }
    }
    int wakes = 0;
};

void BM_EmptyFrame(benchmark::State& state) {
    World w;
    for (auto _ : state)
        w.tick(1.0f / 60);
}
BENCHMARK(BM_EmptyFrame);

void BM_Frame10kComponents(benchmark::State& state) {
    World w;
    // 1,000 objects in small trees, ten components each.
    for (int i = 0; i < 1000; ++i) {
        GameObject& g = w.createObject("g");
        GameObject& c = g.createChild("c");
        // Five on the parent and five on the child make 1,000 * 10 = 10,000 spinners.
        for (int k = 0; k < 5; ++k) {
            g.addComponent<Spinner>();
            c.addComponent<Spinner>();
        }
    }
    // A first frame outside the timing keeps one-time start-up work out of the measured ones.
    w.tick(1.0f / 60);
    for (auto _ : state)
        w.tick(1.0f / 60);
    state.counters["components"] = static_cast<double>(w.componentCount());
}
BENCHMARK(BM_Frame10kComponents);

void BM_Frame1kRoutines(benchmark::State& state) {
    World w;
    for (int i = 0; i < 1000; ++i) {
        Sleeper& s = w.createObject("s").addComponent<Sleeper>();
        // All routines begin with the same wait, so their wakes bunch in the same frames and the
        // result averages busy and idle ones.
        s.startRoutine(s.loop());
    }
    for (auto _ : state)
        w.tick(1.0f / 60);
    state.counters["routines"] = static_cast<double>(w.routineCount());
}
BENCHMARK(BM_Frame1kRoutines);

void BM_Frame1kTweens(benchmark::State& state) {
    World w;
    auto& tw = w.system<TweenSystem>();
    std::vector<Transform*> ts;
    for (int i = 0; i < 1000; ++i)
        ts.push_back(&w.createObject("t").transform());
    float sink = 0;
    for (auto _ : state) {
        // Keep 1,000 in flight: restart the ones that ended.
        state.PauseTiming();
        while (tw.activeCount() < 1000) {
            // Even indices get a value tween and odd ones a move, so the first fill starts 500 of
            // each. Tweens of 1 s last about 60 frames. The outer loop ends only because starting
            // a tween raises activeCount().
            for (size_t i = 0; i < ts.size() && tw.activeCount() < 1000; ++i) {
                if (i % 2)
                    tw.play(tw.localMove(*ts[i], Vec3(1, 2, 3), 1.0f));
                else
                    tw.value(&ts[i]->gameObject(), 0, 1, 1.0f, [&](float v) { sink += v; });
            }
        }
        state.ResumeTiming();
        w.tick(1.0f / 60);
    }
    benchmark::DoNotOptimize(sink);
}
BENCHMARK(BM_Frame1kTweens);

} // namespace
