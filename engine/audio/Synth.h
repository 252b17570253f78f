#pragma once
// Sounds made in code: tones (sine, square, triangle, saw) and noise, with a
// pitch sweep and an attack-decay-sustain-release envelope, mixed into clips.
// Everything is deterministic: the same description gives the same samples.
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace qv {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

struct Envelope {
    float attack = 0.005f; // seconds from silence to full
    float decay = 0.05f;   // seconds from full down to the sustain level
    float sustain = 0.7f;  // level held until the release
    float release = 0.05f; // seconds to silence at the end of the tone

    // Level (0..1) at `t` seconds into a tone `duration` long.
    float level(float t, float duration) const;
};

struct Tone {
    Waveform wave = Waveform::Sine;
    float startHz = 440.0f;
    float endHz = 440.0f; // the pitch glides from start to end (exponentially)
    float duration = 0.2f;
    float volume = 0.8f; // peak, 0..1
    Envelope envelope;
    float delay = 0.0f; // seconds of silence before the tone (in a mix)
    uint32_t seed = 1;  // for noise
};

class Synth {
public:
    static constexpr int kDefaultRate = 44100;

    // One tone as floats in -1..1, mono.
    static std::vector<float> render(const Tone& tone, int sampleRate = kDefaultRate);
    // Several tones summed (each at its delay), clipped to -1..1, as a mono clip.
    static std::shared_ptr<AudioClip> clip(std::string name, const std::vector<Tone>& tones,
                                           int sampleRate = kDefaultRate);
    // Scales the samples so that the loudest sits at `peak` (silence stays silent).
    static void normalise(std::vector<float>& samples, float peak);
    // Floats (-1..1, clipped) to a 16-bit clip.
    static std::shared_ptr<AudioClip> fromFloats(std::string name, const std::vector<float>& mono,
                                                 int sampleRate = kDefaultRate);
};

} // namespace qv
