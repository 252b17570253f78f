#include "game/content/sound/GameMusic.h"

#include "engine/audio/Synth.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <mutex>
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

// One thing the score puts into a loop: a note (shape 0 sine, 1 soft
// triangle-like with odd harmonics; attack and hold in seconds, then an
// exponential tail of `tail` seconds' time constant), or a tick of bright
// noise (a hat).
struct Event {
    bool tick;
    float at, hz, level;
    int shape;
    float attack, hold, tail;
};

// The events of a song's four bars, in the order they are added.
std::vector<Event> score(const Song& song) {
    std::vector<Event> events;
    const float beat = 60.0f / song.bpm;
    const float bar = 4.0f * beat;
    for (int b = 0; b < 4; ++b) {
        const float t0 = static_cast<float>(b) * bar;
        const int* chord = song.chords[b];
        for (int k = 0; k < 3; ++k)
            events.push_back({false, t0, noteHz(song.rootHz, chord[k]), 0.22f * song.padLevel, 1,
                              0.35f, bar - 0.5f, 0.3f});
        if (song.bassOnEveryBeat) {
            for (int q = 0; q < 4; ++q)
                events.push_back({false, t0 + static_cast<float>(q) * beat,
                                  noteHz(song.rootHz, chord[0] - 24), 0.5f * song.bassLevel, 0,
                                  0.004f, 0.02f, 0.16f});
        } else {
            events.push_back({false, t0, noteHz(song.rootHz, chord[0] - 24), 0.45f * song.bassLevel,
                              0, 0.05f, bar - 0.3f, 0.3f});
        }
        // Eighths up and down the chord, an octave up.
        static const int order[8] = {0, 1, 2, 1, 0, 2, 1, 2};
        for (int e = 0; e < 8; ++e)
            events.push_back({false, t0 + static_cast<float>(e) * beat * 0.5f,
                              noteHz(song.rootHz, chord[order[e]] + 12), 0.2f * song.arpLevel, 0,
                              0.004f, 0.01f, 0.12f});
        if (song.hatLevel > 0.0f)
            for (int q = 0; q < 4; ++q)
                events.push_back({true, t0 + (static_cast<float>(q) + 0.5f) * beat, 0,
                                  song.hatLevel, 0, 0, 0, 0});
    }
    return events;
}

// A song's loop made a piece at a time: the events in order, each from the
// sample where the last piece stopped, so that any split into pieces adds
// the same numbers in the same order as making it at once. What rings on
// past the loop's end wraps round to its start, so the loop joins.
struct Rendering {
    const Song* song = nullptr;
    std::vector<Event> events;
    std::vector<float> s;
    size_t event = 0, sample = 0; // where the next piece starts
    float phase = 0, prev = 0;    // the event's oscillator and noise so far
    uint32_t seed = 0x6d757321u;  // the hats' noise, through the whole loop
    std::shared_ptr<const qv::AudioClip> clip;

    explicit Rendering(const Song& score_) : song(&score_), events(score(score_)) {
        const float bar = 4.0f * 60.0f / song->bpm;
        s.assign(static_cast<size_t>(4.0f * bar * kRate), 0.0f);
    }

    size_t length(const Event& e) const {
        if (e.tick) return static_cast<size_t>(0.04f * kRate);
        const float seconds = e.attack + e.hold + e.tail * 5.0f;
        return std::min(static_cast<size_t>(seconds * kRate), s.size());
    }

    // Adds up to `budget` samples' worth of events; the clip once all are in.
    void advance(size_t budget) {
        const size_t n = s.size();
        while (!clip && budget > 0) {
            if (event == events.size()) {
                qv::Synth::normalise(s, kMusicPeak);
                clip = qv::Synth::fromFloats(song->name, s, kRate);
                s = {};
                break;
            }
            const Event& e = events[event];
            const size_t start = static_cast<size_t>(e.at * kRate);
            const size_t count = length(e);
            // (sample <= count; the sum could pass SIZE_MAX when the rest is finished at once)
            const size_t to = sample + std::min(budget, count - sample);
            for (size_t i = sample; i < to; ++i) {
                const float t = static_cast<float>(i) / kRate;
                if (e.tick) {
                    seed ^= seed << 13;
                    seed ^= seed >> 17;
                    seed ^= seed << 5;
                    float v = static_cast<float>(seed) / 2147483648.0f - 1.0f;
                    s[(start + i) % n] += (v - prev) * 0.5f * e.level * std::exp(-t / 0.008f);
                    prev = v;
                    continue;
                }
                float env = t < e.attack ? t / e.attack
                                         : (t < e.attack + e.hold
                                                ? 1.0f
                                                : std::exp(-(t - e.attack - e.hold) / e.tail));
                phase += e.hz / kRate;
                if (phase > 1.0f) phase -= 1.0f;
                float v = std::sin(kTwoPi * phase);
                if (e.shape == 1) v = 0.8f * v + 0.2f * std::sin(3.0f * kTwoPi * phase);
                s[(start + i) % n] += v * env * e.level;
            }
            budget -= to - sample;
            sample = to;
            if (sample == count) {
                ++event;
                sample = 0;
                phase = prev = 0;
            }
        }
    }
};

// The menus' loop, then each stage's; each made once for the program's life and
// shared by every game in it. The race server re-plays runs on several threads at
// once, each with a game of its own, so the loops are only touched under this lock.
std::mutex& renderingLock() {
    static std::mutex m;
    return m;
}

Rendering& rendering(int which) {
    static Rendering loops[4] = {Rendering(kMenu), Rendering(kStages[0]), Rendering(kStages[1]),
                                 Rendering(kStages[2])};
    return loops[which];
}

std::shared_ptr<const qv::AudioClip> finished(int which) {
    std::lock_guard lock(renderingLock());
    Rendering& r = rendering(which);
    r.advance(SIZE_MAX);
    return r.clip;
}

} // namespace

std::shared_ptr<const qv::AudioClip> makeMenuMusic() {
    return finished(0);
}

std::shared_ptr<const qv::AudioClip> makeStageMusic(int templateIndex) {
    return finished(1 + ((templateIndex % 3) + 3) % 3);
}

bool prepareMusic(size_t samples) {
    std::lock_guard lock(renderingLock());
    for (int which = 0; which < 4; ++which) {
        Rendering& r = rendering(which);
        if (r.clip) continue;
        r.advance(samples);
        return false;
    }
    return true;
}
