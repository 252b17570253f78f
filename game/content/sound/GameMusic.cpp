#include "game/content/sound/GameMusic.h"

#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

namespace {

constexpr int kRate = qv::Synth::kDefaultRate;
constexpr float kTwoPi = 6.2831853f;

// A loop's score: four bars, one chord a bar, the chord's notes in
// semitones above the root.
struct Song {
    const char* name;
    float bpm;
    float rootHz;
    int chords[4][3];
    float padLevel, bassLevel, arpLevel, hatLevel;
    bool bassOnEveryBeat; // else once a bar, held
};

const Song kMenu{"music_menu",
                 84.0f,
                 174.61f, // F
                 {{0, 4, 7}, {-3, 0, 4}, {-7, -3, 0}, {-5, -1, 2}},
                 1.0f,
                 0.5f,
                 0.45f,
                 0.0f,
                 false};
const Song kStages[] = {
    {"music_stage1",
     112.0f,
     196.0f, // G, bright: I V vi IV
     {{0, 4, 7}, {-5, -1, 2}, {-3, 0, 4}, {-7, -3, 0}},
     0.7f,
     0.8f,
     0.55f,
     0.25f,
     true},
    {"music_stage2",
     120.0f,
     220.0f, // A minor: i VI III VII
     {{0, 3, 7}, {-4, 0, 3}, {-9, -5, -2}, {-2, 2, 5}},
     0.7f,
     0.85f,
     0.5f,
     0.3f,
     true},
    {"music_stage3",
     132.0f,
     146.83f, // D minor, driving: i iv VII i
     {{0, 3, 7}, {5, 8, 12}, {-2, 2, 5}, {0, 3, 7}},
     0.6f,
     1.0f,
     0.5f,
     0.35f,
     true},
};

float noteHz(float root, int semitones) {
    return root * std::pow(2.0f, static_cast<float>(semitones) / 12.0f);
}

// Adds a note into the loop, wrapping round its end, so the loop joins.
class Loop {
public:
    explicit Loop(size_t samples) : s_(samples, 0.0f) {}

    // shape: 0 sine, 1 soft triangle-like (odd harmonics); attack and hold in
    // seconds, then an exponential tail of `tail` seconds' time constant.
    void note(float at, float hz, float level, int shape, float attack, float hold, float tail) {
        const size_t n = s_.size();
        const size_t start = static_cast<size_t>(at * kRate);
        const float length = attack + hold + tail * 5.0f;
        const size_t count = std::min(static_cast<size_t>(length * kRate), n);
        float phase = 0.0f;
        for (size_t i = 0; i < count; ++i) {
            const float t = static_cast<float>(i) / kRate;
            float env = t < attack
                            ? t / attack
                            : (t < attack + hold ? 1.0f : std::exp(-(t - attack - hold) / tail));
            phase += hz / kRate;
            if (phase > 1.0f) phase -= 1.0f;
            float v = std::sin(kTwoPi * phase);
            if (shape == 1) v = 0.8f * v + 0.2f * std::sin(3.0f * kTwoPi * phase);
            s_[(start + i) % n] += v * env * level;
        }
    }
    // A tick of bright noise (a hat).
    void tick(float at, float level, uint32_t& seed) {
        const size_t n = s_.size();
        const size_t start = static_cast<size_t>(at * kRate);
        const size_t count = static_cast<size_t>(0.04f * kRate);
        float prev = 0.0f;
        for (size_t i = 0; i < count; ++i) {
            seed ^= seed << 13;
            seed ^= seed >> 17;
            seed ^= seed << 5;
            float v = static_cast<float>(seed) / 2147483648.0f - 1.0f;
            float t = static_cast<float>(i) / kRate;
            s_[(start + i) % n] += (v - prev) * 0.5f * level * std::exp(-t / 0.008f);
            prev = v;
        }
    }
    std::vector<float>& samples() { return s_; }

private:
    std::vector<float> s_;
};

std::shared_ptr<const qv::AudioClip> render(const Song& song) {
    const float beat = 60.0f / song.bpm;
    const float bar = 4.0f * beat;
    Loop loop(static_cast<size_t>(4.0f * bar * kRate));
    uint32_t seed = 0x6d757321u;
    for (int b = 0; b < 4; ++b) {
        const float t0 = static_cast<float>(b) * bar;
        const int* chord = song.chords[b];
        for (int k = 0; k < 3; ++k)
            loop.note(t0, noteHz(song.rootHz, chord[k]), 0.22f * song.padLevel, 1, 0.35f,
                      bar - 0.5f, 0.3f);
        if (song.bassOnEveryBeat) {
            for (int q = 0; q < 4; ++q)
                loop.note(t0 + static_cast<float>(q) * beat, noteHz(song.rootHz, chord[0] - 24),
                          0.5f * song.bassLevel, 0, 0.004f, 0.02f, 0.16f);
        } else {
            loop.note(t0, noteHz(song.rootHz, chord[0] - 24), 0.45f * song.bassLevel, 0, 0.05f,
                      bar - 0.3f, 0.3f);
        }
        // Eighths up and down the chord, an octave up.
        static const int order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int e = 0; e < 8; ++e)
            loop.note(t0 + static_cast<float>(e) * beat * 0.5f,
                      noteHz(song.rootHz, chord[order[e]] + 12), 0.2f * song.arpLevel, 0, 0.004f,
                      0.01f, 0.12f);
        if (song.hatLevel > 0.0f)
            for (int q = 0; q < 4; ++q)
                loop.tick(t0 + (static_cast<float>(q) + 0.5f) * beat, song.hatLevel, seed);
    }
    std::vector<float>& s = loop.samples();
    qv::Synth::normalise(s, kMusicPeak);
    return qv::Synth::fromFloats(song.name, s, kRate);
}

} // namespace

std::shared_ptr<const qv::AudioClip> makeMenuMusic() {
    static const std::shared_ptr<const qv::AudioClip> clip = render(kMenu);
    return clip;
}

std::shared_ptr<const qv::AudioClip> makeStageMusic(int templateIndex) {
    static std::shared_ptr<const qv::AudioClip> clips[3];
    const int k = ((templateIndex % 3) + 3) % 3;
    if (!clips[k]) clips[k] = render(kStages[k]);
    return clips[k];
}
