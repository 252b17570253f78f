#include "engine/audio/Synth.h"
#include "engine/audio/AudioMixer.h"

#include <gtest/gtest.h>

#include <cmath>

using namespace qv;

namespace {
// Sign changes per second over [from, to) seconds: twice the frequency.
float crossingRate(const std::vector<float>& s, int rate, float from, float to) {
    auto a = static_cast<size_t>(from * rate), b = static_cast<size_t>(to * rate);
    int n = 0;
    for (size_t i = a + 1; i < b && i < s.size(); ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++n;
    return static_cast<float>(n) / (to - from);
}
} // namespace

TEST(Synth, TonesHaveTheirPitchLengthAndEnvelope) {
    Tone t;
    t.startHz = t.endHz = 440;
    t.duration = 0.5f;
    t.volume = 0.5f;
    std::vector<float> s = Synth::render(t, 44100);
    EXPECT_EQ(s.size(), 22050u);
    EXPECT_NEAR(crossingRate(s, 44100, 0.1f, 0.4f) / 2, 440.0f, 5.0f);
    float peak = 0;
    for (float v : s)
        peak = std::max(peak, std::fabs(v));
    EXPECT_NEAR(peak, 0.5f, 0.01f);
    EXPECT_NEAR(s.front(), 0.0f, 1e-6f);   // the attack starts from silence
    EXPECT_LT(std::fabs(s.back()), 0.01f); // and the release ends in it

    // A glide from 880 down to 440 Hz.
    t.wave = Waveform::Square;
    t.startHz = 880;
    t.duration = 1.0f;
    s = Synth::render(t, 44100);
    EXPECT_NEAR(crossingRate(s, 44100, 0.0f, 0.1f) / 2, 880.0f * std::pow(0.5f, 0.05f), 20.0f);
    EXPECT_NEAR(crossingRate(s, 44100, 0.9f, 1.0f) / 2, 440.0f * std::pow(2.0f, 0.05f), 12.0f);

    // Noise is the same for the same seed and different for another.
    t.wave = Waveform::Noise;
    std::vector<float> a = Synth::render(t), b = Synth::render(t);
    t.seed = 2;
    EXPECT_EQ(a, b);
    EXPECT_NE(a, Synth::render(t));
}

TEST(Synth, EnvelopeStages) {
    Envelope e{0.1f, 0.1f, 0.5f, 0.2f};
    struct Case {
        float t, level;
    } cases[] = {{-0.1f, 0},   {0, 0},        {0.05f, 0.5f}, {0.1f, 1}, {0.15f, 0.75f},
                 {0.5f, 0.5f}, {0.9f, 0.25f}, {1.0f, 0},     {2.0f, 0}};
    for (const Case& c : cases)
        EXPECT_NEAR(e.level(c.t, 1.0f), c.level, 1e-5f) << c.t;
    // A tone shorter than its attack and release still starts and ends silent.
    EXPECT_LT(e.level(0.0f, 0.05f), 1e-6f);
    EXPECT_LE(e.level(0.04f, 0.05f), 0.25f);
}

TEST(Synth, ClipsMixTonesAtTheirDelaysAndClipToFullScale) {
    Tone a;
    a.wave = Waveform::Square;
    a.duration = 0.1f;
    a.volume = 0.8f;
    a.envelope = Envelope{0, 0, 1, 0};
    Tone b = a;
    b.delay = 0.05f;
    auto clip = Synth::clip("two", {a, b}, 1000);
    ASSERT_EQ(clip->channels(), 1);
    EXPECT_EQ(clip->frameCount(), 150);
    EXPECT_NEAR(clip->duration(), 0.15f, 1e-6f);
    int16_t top = 0;
    for (int16_t v : clip->samples())
        top = std::max(top, v);
    EXPECT_EQ(top, 32767); // 0.8 + 0.8 clipped to full scale
}

TEST(AudioMixer, ResamplesMapsChannelsAndMixesVoices) {
    // 0.1 s of a steady level at 24 kHz, mono.
    auto clip = std::make_shared<AudioClip>("dc", 24000, 1, std::vector<int16_t>(2400, 8000));
    AudioMixer mixer(48000, 2);
    auto id = mixer.play(clip);
    ASSERT_NE(id, 0u);
    std::vector<int16_t> out(2 * 6000);
    mixer.mix(out.data(), 6000);
    int sounding = 0;
    for (int f = 0; f < 6000; ++f) {
        EXPECT_EQ(out[2 * f], out[2 * f + 1]); // mono on both channels
        if (out[2 * f] != 0) ++sounding;
    }
    EXPECT_NEAR(sounding, 4800, 2); // 0.1 s at the output rate
    EXPECT_NEAR(out[100], 8000, 1);
    EXPECT_FALSE(mixer.isPlaying(id)); // played out and dropped
    EXPECT_EQ(mixer.voiceCount(), 0);

    // Two voices add; volume scales; the sum clips instead of wrapping.
    auto loud = std::make_shared<AudioClip>("loud", 48000, 2, std::vector<int16_t>(2 * 100, 30000));
    mixer.play(clip, 0.5f);
    mixer.play(loud);
    mixer.mix(out.data(), 10);
    EXPECT_EQ(out[0], 32767);
    mixer.stopAll();
    auto half = mixer.play(clip, 0.5f, true);
    mixer.mix(out.data(), 6000);
    EXPECT_NEAR(out[2 * 5999], 4000, 1); // still going: it loops
    EXPECT_TRUE(mixer.isPlaying(half));
    mixer.stop(half);
    mixer.mix(out.data(), 10);
    EXPECT_EQ(out[0], 0);

    // Nothing to play: no voice.
    EXPECT_EQ(mixer.play(nullptr), 0u);
    EXPECT_EQ(mixer.play(std::make_shared<AudioClip>("bad", 0, 3, std::vector<int16_t>(10))), 0u);
}
