/*
 * Turns tone descriptions into samples. Each tone is rendered alone as floats, added into a shared
 * buffer at its delay, and only clamped and rounded to 16 bits in the last step, so a sum of tones
 * may pass 1 on the way. No state outlives a call: the noise source is seeded afresh for each
 * tone.
 */
#include "engine/audio/Synth.h"

#include "engine/core/SmallRandom.h"

#include <algorithm>
#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h

namespace qv {

namespace {
constexpr double kTwoPi = 6.283185307179586;
}

float Envelope::level(float t, float duration) const {
    if (t < 0.0f || t >= duration) return 0.0f;
    // A zero attack or decay skips its branch below, so neither is ever a divisor. With the
    // defaults and a 0.2 s tone, t = 0.03 is halfway down the decay, 0.85; t = 0.175 has half the
    // release left, 0.7 * 0.5 = 0.35.
    float a = std::max(attack, 0.0f), d = std::max(decay, 0.0f), r = std::max(release, 0.0f);
    float s = std::clamp(sustain, 0.0f, 1.0f);
    float v;
    if (t < a) {
        v = t / a;
    } else if (t < a + d) {
        v = 1.0f + (s - 1.0f) * (t - a) / d;
    } else {
        v = s;
    }
    // The release ends the tone whatever stage it is in.
    float left = duration - t;
    if (left < r) v *= left / r;
    return v;
}

std::vector<float> Synth::render(const Tone& tone, int sampleRate) {
    // Written as a negation so that a NaN duration is turned away too.
    if (sampleRate <= 0 || !(tone.duration > 0.0f)) return {};
    const auto n = static_cast<size_t>(std::ceil(tone.duration * sampleRate));
    std::vector<float> out(n);
    // The floor of 1 Hz keeps the ratio f1 / f0 finite and positive for the power below.
    const double f0 = std::max(1.0f, tone.startHz), f1 = std::max(1.0f, tone.endHz);
    double phase = 0.0; // in cycles
    SmallRandom noise(tone.seed ? tone.seed : 1);
    float held = 0.0f;
    for (size_t i = 0; i < n; ++i) {
        float t = static_cast<float>(i) / sampleRate;
        double u = tone.duration > 0 ? t / tone.duration : 0.0;
        // Equal times give equal ratios: a glide from 440 to 880 Hz passes about 622 Hz at its
        // middle, not 660.
        double f = f0 * std::pow(f1 / f0, u);
        float v = 0.0f;
        double p = phase - std::floor(phase);
        switch (tone.wave) {
        case Waveform::Sine:
            v = static_cast<float>(std::sin(kTwoPi * p));
            break;
        case Waveform::Square:
            v = p < 0.5 ? 1.0f : -1.0f;
            break;
        case Waveform::Triangle:
            v = static_cast<float>(p < 0.5 ? 4.0 * p - 1.0 : 3.0 - 4.0 * p);
            break;
        case Waveform::Saw:
            v = static_cast<float>(2.0 * p - 1.0);
            break;
        case Waveform::Noise: {
            // A new random value once per cycle: the pitch colours the noise.
            double next = phase + f / sampleRate;
            // At 440 Hz and 44100 samples a second, one value is held for about 100 samples.
            if (i == 0 || std::floor(next) != std::floor(phase)) {
                held = noise.signedUnit();
            }
            v = held;
            break;
        }
        }
        out[i] = v * tone.volume * tone.envelope.level(t, tone.duration);
        // The phase is summed step by step, not computed as f * t, so the wave stays continuous
        // while the pitch moves.
        phase += f / sampleRate;
    }
    return out;
}

std::shared_ptr<AudioClip> Synth::clip(std::string name, const std::vector<Tone>& tones,
                                       int sampleRate) {
    std::vector<float> mix;
    for (const Tone& t : tones) {
        std::vector<float> part = render(t, sampleRate);
        auto offset = static_cast<size_t>(std::max(0.0f, t.delay) * sampleRate);
        // The buffer only grows, so a short tone listed after a long one does not cut it off.
        if (mix.size() < offset + part.size()) mix.resize(offset + part.size(), 0.0f);
        for (size_t i = 0; i < part.size(); ++i)
            mix[offset + i] += part[i];
    }
    return fromFloats(std::move(name), mix, sampleRate);
}

void Synth::normalise(std::vector<float>& samples, float peak) {
    float m = 0.0f;
    for (float v : samples)
        m = std::max(m, std::fabs(v));
    if (m <= 0.0f) return;
    for (float& v : samples)
        v *= peak / m;
}

std::shared_ptr<AudioClip> Synth::fromFloats(std::string name, const std::vector<float>& mono,
                                             int sampleRate) {
    std::vector<int16_t> s(mono.size());
    for (size_t i = 0; i < mono.size(); ++i) {
        // Clamping would let a NaN through to the integer conversion, so non-finite samples become
        // silence first.
        float v = std::isfinite(mono[i]) ? std::clamp(mono[i], -1.0f, 1.0f) : 0.0f;
        s[i] = static_cast<int16_t>(std::lround(v * 32767.0f));
    }
    return std::make_shared<AudioClip>(std::move(name), sampleRate, 1, std::move(s));
}

} // namespace qv
