#include "game/content/sound/SoundEffects.h"

#include "engine/audio/Synth.h"
#include "engine/core/SmallRandom.h"

#include <algorithm>
#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h
#include <cstdint>

namespace {

constexpr int kRate = qv::Synth::kDefaultRate;
constexpr float kTwoPi = 6.2831853f;

// A small random sequence of their own, so every build makes the same sounds.
struct Noise {
    qv::SmallRandom random;
    float next() { return random.signedUnit(); }    // -1..1
    float unit() { return 0.5f * (next() + 1.0f); } // 0..1
};

size_t samplesFor(float seconds) {
    return static_cast<size_t>(std::ceil(seconds * static_cast<float>(kRate)));
}

void addAt(std::vector<float>& mix, const std::vector<float>& part, size_t at = 0) {
    if (mix.size() < at + part.size()) mix.resize(at + part.size(), 0.0f);
    for (size_t i = 0; i < part.size(); ++i)
        mix[at + i] += part[i];
}

// Short linear fades at both ends, so no clip starts or stops with a click.
void softenEnds(std::vector<float>& s, float seconds = 0.003f) {
    size_t n = std::min(samplesFor(seconds), s.size() / 2);
    for (size_t i = 0; i < n; ++i) {
        float k = static_cast<float>(i) / static_cast<float>(n);
        s[i] *= k;
        s[s.size() - 1 - i] *= k;
    }
}

// Sparks: bursts of bright noise a few milliseconds long, dense at first and
// thinning out, each decaying fast. This is what makes a zap crackle.
std::vector<float> crackle(float seconds, uint32_t seed) {
    std::vector<float> out(samplesFor(seconds), 0.0f);
    Noise rng{qv::SmallRandom(seed)};
    float t = 0.0f;
    while (t < seconds) {
        float life = t / seconds;                              // 0..1 through the sound
        float gap = 0.004f + 0.03f * life * life * rng.unit(); // sparks thin out
        float len = 0.002f + 0.005f * rng.unit();
        float level = (1.0f - life) * (0.5f + 0.5f * rng.unit());
        size_t start = samplesFor(t), n = samplesFor(len);
        float prev = 0.0f;
        for (size_t i = 0; i < n && start + i < out.size(); ++i) {
            float k = static_cast<float>(i) / static_cast<float>(n);
            // A first difference of the noise: bright, with little rumble.
            float v = rng.next();
            out[start + i] += (v - prev) * 0.5f * level * std::exp(-5.0f * k);
            prev = v;
        }
        t += len + gap;
    }
    return out;
}

} // namespace

std::shared_ptr<const qv::AudioClip> makeHitLightningSound() {
    std::vector<float> mix;
    qv::Tone zap;
    zap.wave = qv::Waveform::Saw;
    zap.startHz = 2600.0f;
    zap.endHz = 160.0f;
    zap.duration = 0.3f;
    zap.volume = 0.5f;
    zap.envelope = qv::Envelope{0.002f, 0.08f, 0.45f, 0.12f};
    addAt(mix, qv::Synth::render(zap, kRate));

    qv::Tone buzz;
    buzz.wave = qv::Waveform::Square;
    buzz.startHz = 100.0f;
    buzz.endHz = 80.0f;
    buzz.duration = 0.42f;
    buzz.volume = 0.22f;
    buzz.envelope = qv::Envelope{0.004f, 0.1f, 0.6f, 0.2f};
    addAt(mix, qv::Synth::render(buzz, kRate));

    addAt(mix, crackle(0.5f, 0x5eed1234u));
    qv::Synth::normalise(mix, 0.85f);
    softenEnds(mix);
    return qv::Synth::fromFloats("se_hit_lightning", mix, kRate);
}

std::shared_ptr<const qv::AudioClip> makeHitHumanSound() {
    std::vector<float> mix(samplesFor(0.32f), 0.0f);
    // The body: a sine falling from 150 Hz to 45 Hz, struck hard, dying fast.
    float phase = 0.0f;
    for (size_t i = 0; i < mix.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float f = 45.0f + 105.0f * std::exp(-t / 0.05f);
        phase += f / kRate;
        float env = std::min(t / 0.002f, 1.0f) * std::exp(-t / 0.085f);
        mix[i] += std::sin(kTwoPi * phase) * env;
    }
    // The knock: a few milliseconds of low-passed noise on the strike.
    Noise rng{qv::SmallRandom(0xc0ffee11u)};
    float low = 0.0f;
    size_t knock = samplesFor(0.035f);
    for (size_t i = 0; i < knock; ++i) {
        float t = static_cast<float>(i) / kRate;
        low += 0.25f * (rng.next() - low);
        mix[i] += low * 1.6f * std::exp(-t / 0.009f);
    }
    qv::Synth::normalise(mix, 0.9f);
    softenEnds(mix);
    return qv::Synth::fromFloats("se_hit_human", mix, kRate);
}

std::shared_ptr<const qv::AudioClip> makeJumpSound() {
    std::vector<float> mix(samplesFor(0.3f), 0.0f);
    // The boing: a sine gliding up from 260 Hz to about 760 Hz, wobbling as
    // a spring does, with a quick attack and a soft tail.
    float phase = 0.0f;
    for (size_t i = 0; i < mix.size(); ++i) {
        float t = static_cast<float>(i) / kRate;
        float glide = 260.0f * std::pow(2.9f, std::min(t / 0.16f, 1.0f));
        float wobble = 1.0f + 0.07f * std::sin(kTwoPi * 17.0f * t) * std::exp(-t / 0.12f);
        phase += glide * wobble / kRate;
        float env = std::min(t / 0.004f, 1.0f) * std::exp(-t / 0.09f);
        // A touch of the second harmonic makes it rounder than a bare sine.
        mix[i] += (std::sin(kTwoPi * phase) + 0.25f * std::sin(2.0f * kTwoPi * phase)) * env;
    }
    // The whoosh: noise through a low-pass that opens and closes, swelling
    // and fading over a fifth of a second, under the boing.
    Noise rng{qv::SmallRandom(0x0b01e5u)};
    float low = 0.0f;
    size_t whoosh = samplesFor(0.2f);
    for (size_t i = 0; i < whoosh; ++i) {
        float u = static_cast<float>(i) / static_cast<float>(whoosh);
        float open = 0.04f + 0.2f * std::sin(3.14159265f * u);
        low += open * (rng.next() - low);
        mix[i] += low * 0.3f * std::sin(3.14159265f * u);
    }
    qv::Synth::normalise(mix, 0.8f);
    softenEnds(mix);
    return qv::Synth::fromFloats("se_jump", mix, kRate);
}

std::vector<std::shared_ptr<const qv::AudioClip>> makeSoundEffects() {
    return {makeHitLightningSound(), makeHitHumanSound(), makeJumpSound()};
}
