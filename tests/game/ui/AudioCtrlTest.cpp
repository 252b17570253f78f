// The sound effects as a player hears them: through AudioCtrl's one source
// and the world's mixer on the frame clock, recorded sample by sample.
#include "game/ui/AudioCtrl.h"
#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "game/content/sound/SoundEffects.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

constexpr float kDt = 1.0f / 60.0f;

struct SoundWorld {
    qv::World w;
    AudioCtrl* ctrl;
    qv::AudioSystem* audio;

    explicit SoundWorld(const std::vector<std::shared_ptr<const qv::AudioClip>>& clips) {
        qv::GameObject& g = w.createObject("AudioCtrl");
        qv::AudioSource& source = g.addComponent<qv::AudioSource>();
        ctrl = &g.addComponent<AudioCtrl>();
        ctrl->audioSource = qv::Ref<qv::AudioSource>(&source);
        ctrl->audioClips = clips;
        audio = &w.system<qv::AudioSystem>();
        w.tick(kDt); // started: the shared instance is filled
        audio->startRecording();
    }
    void frames(int n) {
        for (int i = 0; i < n; ++i)
            w.tick(kDt);
    }
    // The left channel of everything mixed since the recording began.
    std::vector<int16_t> heard() {
        std::vector<int16_t> all = audio->recording(), left;
        for (size_t i = 0; i < all.size(); i += static_cast<size_t>(audio->channels()))
            left.push_back(all[i]);
        return left;
    }
};

const std::vector<std::shared_ptr<const qv::AudioClip>>& effects() {
    static const auto clips = makeSoundEffects();
    return clips;
}

// Samples [from, from + n) of `a` equal samples [0, n) of `b`.
bool sameRun(const std::vector<int16_t>& a, size_t from, const std::vector<int16_t>& b, size_t n) {
    if (a.size() < from + n || b.size() < n) return false;
    return std::equal(b.begin(), b.begin() + static_cast<std::ptrdiff_t>(n),
                      a.begin() + static_cast<std::ptrdiff_t>(from));
}

} // namespace

TEST(AudioCtrl, ANewEffectCutsOffTheOneSoundingAndStartsFromItsBeginning) {
    SoundWorld alone(effects());
    alone.ctrl->PlaySE(AudioCtrl::HitHuman);
    alone.frames(20);
    SoundWorld jumpAlone(effects());
    jumpAlone.ctrl->PlaySE(AudioCtrl::Jump);
    jumpAlone.frames(20);
    const std::vector<int16_t> hit = alone.heard(), jump = jumpAlone.heard();
    const size_t perFrame = hit.size() / 20;
    ASSERT_GT(perFrame, 0u);

    // Jump, and in the next frame the hit: one frame of jump, then the hit from its start.
    SoundWorld sw(effects());
    sw.ctrl->PlaySE(AudioCtrl::Jump);
    sw.frames(1);
    sw.ctrl->PlaySE(AudioCtrl::HitHuman);
    sw.frames(19);
    EXPECT_EQ(sw.audio->voiceCount(), 1) << "one effect at a time";
    std::vector<int16_t> mixed = sw.heard();
    EXPECT_TRUE(sameRun(mixed, 0, jump, perFrame));
    EXPECT_TRUE(sameRun(mixed, perFrame, hit, 19 * perFrame));

    // The jump twice: the second starts it over.
    SoundWorld twice(effects());
    twice.ctrl->PlaySE(AudioCtrl::Jump);
    twice.frames(3);
    twice.ctrl->PlaySE(AudioCtrl::Jump);
    twice.frames(17);
    std::vector<int16_t> again = twice.heard();
    EXPECT_TRUE(sameRun(again, 0, jump, 3 * perFrame));
    EXPECT_TRUE(sameRun(again, 3 * perFrame, jump, 17 * perFrame));

    sw.ctrl->StopSE();
    sw.frames(1);
    EXPECT_EQ(sw.audio->voiceCount(), 0);
}

TEST(AudioCtrl, TheFirstToStartKeepsTheSharedInstance) {
    qv::World w;
    AudioCtrl& first = w.createObject("a").addComponent<AudioCtrl>();
    AudioCtrl& second = w.createObject("b").addComponent<AudioCtrl>();
    w.tick(kDt);
    EXPECT_EQ(AudioCtrl::instance.get(), &first);
    AudioCtrl& third = w.createObject("c").addComponent<AudioCtrl>();
    w.tick(kDt);
    EXPECT_EQ(AudioCtrl::instance.get(), &first);
    (void)second;
    (void)third;
    // Without a source or past the clips, an effect is not played.
    first.PlaySE(AudioCtrl::Jump);
    EXPECT_EQ(w.system<qv::AudioSystem>().voiceCount(), 0);
}

namespace {

struct Measure {
    float seconds = 0;    // until the sound falls below -40 dB for good
    float peak = 0;       // of full scale
    float crossings = 0;  // zero crossings per second over the audible part
    float earlyRate = 0;  // the same over the first 60 ms
    float middleRate = 0; // over 80 to 140 ms
};

float crossingRate(const std::vector<int16_t>& s, size_t from, size_t to, int rate) {
    to = std::min(to, s.size());
    if (to <= from + 1) return 0;
    int n = 0;
    for (size_t i = from + 1; i < to; ++i)
        if ((s[i - 1] < 0) != (s[i] < 0)) ++n;
    return static_cast<float>(n) * static_cast<float>(rate) / static_cast<float>(to - from);
}

Measure measure(const std::vector<int16_t>& s, int rate) {
    Measure m;
    size_t last = 0;
    for (size_t i = 0; i < s.size(); ++i) {
        float v = std::fabs(static_cast<float>(s[i]) / 32768.0f);
        m.peak = std::max(m.peak, v);
        if (v > 0.01f) last = i;
    }
    m.seconds = static_cast<float>(last + 1) / static_cast<float>(rate);
    m.crossings = crossingRate(s, 0, last + 1, rate);
    auto at = [rate](float t) { return static_cast<size_t>(t * static_cast<float>(rate)); };
    m.earlyRate = crossingRate(s, 0, at(0.06f), rate);
    m.middleRate = crossingRate(s, at(0.08f), at(0.14f), rate);
    return m;
}

} // namespace

// Each effect recorded to a WAV file and measured: short, loud without
// clipping, and with the character it should have (a bright crackle, a low
// thud, a rising boing).
TEST(AudioCtrl, EffectsMeasuredFromTheirRecordings) {
    const auto dir =
        std::filesystem::temp_directory_path() / ("qv-sounds-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const char* names[] = {"hit_lightning", "hit_human", "jump"};
    Measure m[3];
    for (int type = 0; type < 3; ++type) {
        SoundWorld sw(effects());
        sw.ctrl->PlaySE(static_cast<AudioCtrl::SEType>(type));
        sw.frames(90);
        std::string error;
        auto wav = dir / (std::string(names[type]) + ".wav");
        ASSERT_TRUE(sw.audio->writeRecording(wav.string(), error)) << error;
        std::vector<int16_t> all = sw.audio->recording();
        EXPECT_EQ(std::filesystem::file_size(wav), 44 + all.size() * 2) << names[type];
        m[type] = measure(sw.heard(), sw.audio->sampleRate());
        std::printf("%-14s %.3f s  peak %.2f  %5.0f crossings/s  (early %5.0f, middle %5.0f)\n",
                    names[type], m[type].seconds, m[type].peak, m[type].crossings,
                    m[type].earlyRate, m[type].middleRate);
        EXPECT_FALSE(sw.ctrl->audioSource->isPlaying()) << names[type] << " ends by itself";
    }
    std::filesystem::remove_all(dir);

    for (int type = 0; type < 3; ++type) {
        EXPECT_GT(m[type].peak, 0.6f) << names[type];
        EXPECT_LT(m[type].peak, 0.97f) << names[type] << " clips";
    }
    const Measure &zap = m[AudioCtrl::HitLightning], &thud = m[AudioCtrl::HitHuman],
                  &jump = m[AudioCtrl::Jump];
    EXPECT_GT(zap.seconds, 0.3f);
    EXPECT_LT(zap.seconds, 0.6f);
    EXPECT_GT(zap.crossings, 2000.0f) << "a zap is bright";
    EXPECT_GT(thud.seconds, 0.15f);
    EXPECT_LT(thud.seconds, 0.4f);
    EXPECT_LT(thud.crossings, 400.0f) << "a thud is low";
    EXPECT_GT(jump.seconds, 0.15f);
    EXPECT_LT(jump.seconds, 0.4f);
    EXPECT_GT(jump.middleRate, jump.earlyRate * 1.5f) << "a jump rises";
}
