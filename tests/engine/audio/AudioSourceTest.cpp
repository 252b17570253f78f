// The audio source heard through the world's mixer on the frame clock (no
// sound card): what a player would hear, sample by sample.
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/audio/WavFile.h"
#include "engine/core/World.h"
#include "support/TestProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <thread>

using namespace qv;

namespace {

constexpr int kRate = 48000;               // the mixer's rate without a device
constexpr int kFramesPerTick = kRate / 60; // 800 at 60 frames per second

// 0.1 s (6 game frames) of a steady level: easy to tell apart and to count.
std::shared_ptr<AudioClip> level(const char* name, int16_t v) {
    return std::make_shared<AudioClip>(name, kRate, 1, std::vector<int16_t>(4800, v));
}

struct Heard {
    int a = 0, b = 0, silent = 0, other = 0; // frames of each (left channel)
};

Heard listen(AudioSystem& audio) {
    Heard h;
    std::vector<int16_t> s = audio.recording();
    for (size_t i = 0; i < s.size(); i += 2) {
        int v = s[i];
        if (std::abs(v - 10000) <= 1) {
            ++h.a;
        } else if (std::abs(v + 6000) <= 1) {
            ++h.b;
        } else if (v == 0) {
            ++h.silent;
        } else {
            ++h.other;
        }
    }
    return h;
}

struct SourceWorld {
    World w;
    AudioSource* source;
    AudioSystem* audio;
    SourceWorld() {
        source = &w.createObject("speaker").addComponent<AudioSource>();
        audio = &w.system<AudioSystem>();
        audio->startRecording();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            w.tick(1.0f / 60.0f);
    }
};

} // namespace

TEST(AudioSource, PlayRestartsFromTheBeginningAndRunsToTheEnd) {
    SourceWorld sw;
    sw.source->setClip(level("a", 10000));
    sw.source->play();
    sw.frames(3);
    EXPECT_TRUE(sw.source->isPlaying());
    sw.source->play(); // from the start again, not a second voice
    sw.frames(10);
    Heard h = listen(*sw.audio);
    EXPECT_EQ(h.a, 3 * kFramesPerTick + 4800);
    EXPECT_EQ(h.other, 0); // never two at once
    EXPECT_EQ(h.silent, 13 * kFramesPerTick - h.a);
    EXPECT_FALSE(sw.source->isPlaying());
    EXPECT_EQ(sw.audio->voiceCount(), 0);
}

TEST(AudioSource, ANewClipCutsOffTheOldOneAndStopSilences) {
    SourceWorld sw;
    sw.source->setClip(level("a", 10000));
    sw.source->play();
    sw.frames(2);
    sw.source->setClip(level("b", -6000));
    sw.source->play();
    sw.frames(2);
    sw.source->stop();
    EXPECT_FALSE(sw.source->isPlaying());
    sw.frames(6);
    Heard h = listen(*sw.audio);
    EXPECT_EQ(h.a, 2 * kFramesPerTick);
    EXPECT_EQ(h.b, 2 * kFramesPerTick);
    EXPECT_EQ(h.other, 0);
    EXPECT_EQ(h.silent, 6 * kFramesPerTick);
}

TEST(AudioSource, DisablingOrDestroyingTheSourceStopsItsSound) {
    SourceWorld sw;
    sw.source->setClip(level("a", 10000));
    sw.source->loop = true;
    sw.source->play();
    sw.frames(1);
    sw.source->setEnabled(false);
    sw.frames(1);
    EXPECT_EQ(sw.audio->voiceCount(), 0);

    sw.source->setEnabled(true);
    sw.source->play();
    sw.frames(1);
    EXPECT_EQ(sw.audio->voiceCount(), 1);
    sw.w.destroy(sw.source->gameObject());
    sw.frames(2);
    EXPECT_EQ(sw.audio->voiceCount(), 0);
    // One frame before the disable, one after play, and the frame in which the
    // destruction was asked for (it takes effect at that frame's end).
    EXPECT_EQ(listen(*sw.audio).a, 3 * kFramesPerTick);

    // A clip-less source plays nothing, harmlessly.
    AudioSource& empty = sw.w.createObject("empty").addComponent<AudioSource>();
    empty.play();
    EXPECT_FALSE(empty.isPlaying());
}

TEST(AudioSource, SoundRunsOnRealTimeWhenTheGameClockStops) {
    SourceWorld sw;
    sw.w.setTimeScale(0);
    sw.source->setClip(level("a", 10000));
    sw.source->play();
    sw.frames(7);
    EXPECT_FALSE(sw.source->isPlaying());
    EXPECT_EQ(listen(*sw.audio).a, 4800);
}

TEST(AudioDevice, WithoutAWorkingDriverFallsBackToTheDummyWithOneWarning) {
    // A driver that does not exist fails like a machine without a sound card.
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    World w;
    std::vector<std::string> warnings;
    w.log().addSink([&](LogLevel l, const std::string& t) {
        if (l == LogLevel::Warning) warnings.push_back(t);
    });
    AudioSystem& audio = w.system<AudioSystem>();
    ASSERT_TRUE(audio.openDevice());
    EXPECT_EQ(audio.driverName(), "dummy");
    ASSERT_EQ(warnings.size(), 1u);
    EXPECT_EQ(warnings[0].rfind("audio: no sound device", 0), 0u) << warnings[0];

    // The dummy driver still drains the mixer at the real rate.
    AudioSource& s = w.createObject("s").addComponent<AudioSource>();
    s.setClip(std::make_shared<AudioClip>("short", 48000, 1, std::vector<int16_t>(480, 1000)));
    s.play();
    // A hundredth of a second of sound; the wait allows for a busy machine that
    // seldom runs the driver's thread.
    for (int i = 0; i < 3000 && s.isPlaying(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_FALSE(s.isPlaying());
    audio.closeDevice();
    unsetenv("SDL_AUDIODRIVER");
}

TEST(WavFile, WritesAPlayableHeaderAndTheSamples) {
    // A folder of this test's own: copies of the suite running side by side
    // (another build, another checkout) must not write over each other's file.
    test_support::TempDir dir("qv-wav");
    std::string path = (dir.path() / "test.wav").string();
    std::string error;
    ASSERT_TRUE(WavFile::write(path, {1, -2, 3, -4}, 22050, 2, error)) << error;
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> b((std::istreambuf_iterator<char>(in)), {});
    ASSERT_EQ(b.size(), 44u + 8u);
    EXPECT_EQ(std::string(b.begin(), b.begin() + 4), "RIFF");
    EXPECT_EQ(std::string(b.begin() + 8, b.begin() + 12), "WAVE");
    EXPECT_EQ(b[22], 2);                    // channels
    EXPECT_EQ(b[24] | (b[25] << 8), 22050); // rate
    EXPECT_EQ(b[40] | (b[41] << 8), 8);     // data bytes
    EXPECT_EQ(static_cast<int16_t>(b[46] | (b[47] << 8)), -2);
    EXPECT_FALSE(WavFile::write("/nonexistent-dir/x.wav", {0}, 22050, 1, error));
    EXPECT_FALSE(WavFile::write(path, {0}, 22050, 3, error));
}
