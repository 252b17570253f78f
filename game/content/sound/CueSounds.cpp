/*
 * Builds each cue by adding decaying sines, and noise for the landing, into a float buffer as long
 * as the cue, which finish() then levels, fades at both ends and turns into a clip.
 * makeSoundCues() does this once and hands out the same clips afterwards.
 */
#include "game/content/sound/CueSounds.h"

#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace {

constexpr int kRate = qv::Synth::kDefaultRate;
constexpr float kTwoPi = 6.2831853f;

size_t samplesFor(float seconds) {
    return static_cast<size_t>(std::ceil(seconds * static_cast<float>(kRate)));
}

// A sine at `hz` from `at` seconds, struck (2 ms attack) and dying with time
// constant `tau`, added into `mix`.
void strike(std::vector<float>& mix, float at, float hz, float level, float tau) {
    // A tail is cut where the mix ends, and a strike starting past the end adds nothing.
    const size_t start = samplesFor(at);
    for (size_t i = start; i < mix.size(); ++i) {
        float t = static_cast<float>(i - start) / kRate;
        float env = std::min(t / 0.002f, 1.0f) * std::exp(-t / tau);
        mix[i] += std::sin(kTwoPi * hz * t) * env * level;
    }
}

// Short fades at both ends, so no cue starts or stops with a click.
void softenEnds(std::vector<float>& s) {
    // Half the length at most, so the two fades never overlap; an empty buffer skips the loop.
    size_t n = std::min(samplesFor(0.002f), s.size() / 2);
    for (size_t i = 0; i < n; ++i) {
        float k = static_cast<float>(i) / static_cast<float>(n);
        s[i] *= k;
        s[s.size() - 1 - i] *= k;
    }
}

// Levels within a mix only count relative to each other, as `peak` sets the loudness. The fades
// come last and can only lower samples.
std::shared_ptr<const qv::AudioClip> finish(const char* name, std::vector<float> mix, float peak) {
    qv::Synth::normalise(mix, peak);
    softenEnds(mix);
    return qv::Synth::fromFloats(name, mix, kRate);
}

std::shared_ptr<const qv::AudioClip> tap() {
    std::vector<float> mix(samplesFor(0.04f), 0.0f);
    strike(mix, 0.0f, 1250.0f, 1.0f, 0.008f);
    strike(mix, 0.0f, 2600.0f, 0.3f, 0.004f);
    return finish("cue_tap", mix, 0.22f);
}

std::shared_ptr<const qv::AudioClip> landing() {
    std::vector<float> mix(samplesFor(0.15f), 0.0f);
    // A falling low sine: the cable taking the weight.
    float phase = 0.0f;
    for (size_t i = 0; i < mix.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        // The phase is summed in cycles because the pitch moves: 130 Hz at the start, about 92 Hz
        // after 30 ms, then towards 70.
        phase += (70.0f + 60.0f * std::exp(-t / 0.03f)) / kRate;
        float env = std::min(t / 0.003f, 1.0f) * std::exp(-t / 0.04f);
        mix[i] += std::sin(kTwoPi * phase) * env;
    }
    // A breath of low-passed noise: the feet.
    uint32_t seed = 0x1a2d17u;
    float low = 0.0f;
    for (size_t i = 0; i < samplesFor(0.03f); ++i) {
        seed ^= seed << 13;
        seed ^= seed >> 17;
        seed ^= seed << 5;
        float v = static_cast<float>(seed) / 2147483648.0f - 1.0f;
        // A one-pole low-pass: each step goes 15% of the way to the new noise value.
        low += 0.15f * (v - low);
        float t = static_cast<float>(i) / kRate;
        mix[i] += low * 0.8f * std::exp(-t / 0.01f);
    }
    return finish("cue_landing", mix, 0.3f);
}

std::shared_ptr<const qv::AudioClip> clear() {
    std::vector<float> mix(samplesFor(0.9f), 0.0f);
    const float notes[] = {523.25f, 659.26f, 783.99f, 1046.5f}; // C E G C
    for (int k = 0; k < 4; ++k) {
        float at = 0.09f * static_cast<float>(k);
        // Notes start 90 ms apart and overlap; the last, at 0.27 s, gets the longer tail to ring
        // out the cue.
        strike(mix, at, notes[k], 1.0f, k == 3 ? 0.25f : 0.1f);
        strike(mix, at, notes[k] * 2.0f, 0.25f, 0.06f);
    }
    return finish("cue_clear", mix, 0.4f);
}

std::shared_ptr<const qv::AudioClip> newBest() {
    std::vector<float> mix(samplesFor(0.6f), 0.0f);
    strike(mix, 0.0f, 1318.5f, 1.0f, 0.09f);  // E
    strike(mix, 0.11f, 1760.0f, 1.0f, 0.18f); // A
    // Six faint strikes, 40 ms apart, climb from 3520 to 4620 Hz over the ringing A.
    for (int k = 0; k < 6; ++k)
        strike(mix, 0.15f + 0.04f * static_cast<float>(k), 3520.0f + 220.0f * static_cast<float>(k),
               0.15f, 0.05f);
    return finish("cue_new_best", mix, 0.32f);
}

std::shared_ptr<const qv::AudioClip> medal() {
    std::vector<float> mix(samplesFor(1.2f), 0.0f);
    // A bell's partials: not whole multiples, the higher dying sooner.
    const float base = 880.0f;
    // Each row is frequency ratio, level and time constant: 2.76 gives 2428.8 Hz at half level.
    const float partials[][3] = {
        {1.0f, 1.0f, 0.45f}, {2.76f, 0.5f, 0.25f}, {5.4f, 0.25f, 0.12f}, {0.5f, 0.4f, 0.5f}};
    for (const auto& p : partials)
        strike(mix, 0.0f, base * p[0], p[1], p[2]);
    return finish("cue_medal", mix, 0.36f);
}

} // namespace

std::vector<std::shared_ptr<const qv::AudioClip>> makeSoundCues() {
    // The order must match SoundCues::Cue.
    static const std::vector<std::shared_ptr<const qv::AudioClip>> cues = {
        tap(), landing(), clear(), newBest(), medal()};
    return cues;
}
