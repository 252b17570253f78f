// Animation cost per frame: 50 figures of 20 bones, every bone keyed, playing
// a loop, and the same while every figure is always in a cross-fade.
#include "engine/anim/Animator.h"
#include "engine/anim/AnimatorSystem.h"
#include "engine/core/World.h"

#include <benchmark/benchmark.h>

#include <fmt/format.h>

#include <memory>
#include <string>
#include <vector>

using namespace qv;

namespace {

constexpr int kFigures = 50;
constexpr int kBones = 20;

// Four rotation keys a bone over a 1 s loop, plus the root's bob.
AnimationClip cycle(const std::string& name, float amplitude) {
    AnimationClip c(name, true);
    for (int b = 0; b < kBones; ++b) {
        std::string bone = fmt::format("Bone{:02}", b);
        for (int k = 0; k < 4; ++k) {
            float t = k * 0.25f;
            float a = amplitude * ((k % 2) ? 1.0f : -1.0f) + b;
            c.rotationKey(bone, t, Vec3(a, 0.5f * a, 0.25f * b));
        }
    }
    c.positionKey("Bone00", 0.0f, Vec3(0, 1.0f, 0)).positionKey("Bone00", 0.5f, Vec3(0, 1.1f, 0));
    c.setLength(1.0f);
    return c;
}

std::shared_ptr<const AnimatorController> controller() {
    auto c = std::make_shared<AnimatorController>("bench");
    c->addState("Run", cycle("Run", 30), 1.0f, "Speed")
        .addState("Walk", cycle("Walk", 15))
        .addTransition("Run", "Walk", "swap", 0.15f)
        .addTransition("Walk", "Run", "swap", 0.15f);
    return c;
}

// Figures whose bones form a spine of five with three limbs of five hanging off it.
std::vector<Animator*> figures(World& w) {
    auto c = controller();
    std::vector<Animator*> out;
    for (int f = 0; f < kFigures; ++f) {
        GameObject& fig = w.createObject("figure");
        std::vector<GameObject*> bones;
        for (int b = 0; b < kBones; ++b) {
            GameObject* parent = b == 0 ? &fig : (b % 5 == 0 ? bones[0] : bones.back());
            bones.push_back(&parent->createChild(fmt::format("Bone{:02}", b)));
        }
        Animator& a = fig.addComponent<Animator>();
        a.setController(c);
        a.setFloat("Speed", 1.0f + 0.01f * f);
        out.push_back(&a);
    }
    w.tick(1.0f / 60); // binds the bones
    return out;
}

void BM_Animators50x20Playing(benchmark::State& state) {
    World w;
    auto all = figures(w);
    auto& sys = w.system<AnimatorSystem>();
    for (auto _ : state)
        sys.frameStep(1.0f / 60);
    state.counters["bones/s"] = benchmark::Counter(double(kFigures * kBones),
                                                   benchmark::Counter::kIsIterationInvariantRate);
}
BENCHMARK(BM_Animators50x20Playing);

void BM_Animators50x20CrossFading(benchmark::State& state) {
    World w;
    auto all = figures(w);
    auto& sys = w.system<AnimatorSystem>();
    int frame = 0;
    for (auto _ : state) {
        // A new transition every 8 frames keeps each 0.15 s fade (9 frames) running.
        if (frame++ % 8 == 0)
            for (Animator* a : all)
                a->setTrigger("swap");
        sys.frameStep(1.0f / 60);
    }
}
BENCHMARK(BM_Animators50x20CrossFading);

// The whole frame with the animators in it, for comparison with BM_EmptyFrame.
void BM_FrameWith50Animators(benchmark::State& state) {
    World w;
    auto all = figures(w);
    for (auto _ : state)
        w.tick(1.0f / 60);
}
BENCHMARK(BM_FrameWith50Animators);

} // namespace
