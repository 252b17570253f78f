// The game's sounds beyond its three effects, as a player hears them: the
// menus' loop on the title and each stage's own in play, all of it silent with
// the sound switch off; a tap for every button clicked; and a mix in which
// the loudest effect, a landing and the music together stay below full scale,
// with the music well under the effects.
#include "UiPress.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "game/content/sound/GameMusic.h"
#include "game/flow/Messages.h"
#include "game/ui/AudioCtrl.h"
#include "game/ui/SoundCues.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <gtest/gtest.h>

namespace {

FlowWorld::Options gameUi() {
    FlowWorld::Options o;
    o.uiScene = true;
    return o;
}

SoundCues& cues() {
    return *SoundCues::instance;
}

bool musicPlays(const std::shared_ptr<const qv::AudioClip>& clip) {
    qv::AudioSource& music = *cues().musicSource;
    return music.isPlaying() && music.clip() == clip;
}

// Loudest sample and RMS of the left channel of samples [from, to).
struct Level {
    int peak = 0;
    double rms = 0;
};
Level level(const std::vector<int16_t>& all, int channels, size_t from, size_t to) {
    Level l;
    double sum = 0;
    size_t n = 0;
    for (size_t i = from * static_cast<size_t>(channels);
         i < to * static_cast<size_t>(channels) && i < all.size();
         i += static_cast<size_t>(channels), ++n) {
        l.peak = std::max(l.peak, std::abs(static_cast<int>(all[i])));
        sum += static_cast<double>(all[i]) * all[i];
    }
    l.rms = n ? std::sqrt(sum / static_cast<double>(n)) : 0.0;
    return l;
}

} // namespace

TEST(SoundCues, TheMusicFollowsTheScreenAndTheSoundSwitch) {
    FlowWorld f(gameUi());
    f.world.bus().send<LoadEnd>();
    f.tick(30);
    EXPECT_TRUE(musicPlays(makeMenuMusic())) << "the title has the menus' loop";
    EXPECT_TRUE(cues().musicSource->loop);

    f.world.bus().send<SelectStage>(2);
    f.tick(3);
    EXPECT_TRUE(musicPlays(makeStageMusic(1))) << "stage 2 has its own loop";
    EXPECT_NE(makeStageMusic(0), makeStageMusic(1));

    AudioCtrl::instance->setSoundOn(false);
    f.tick();
    EXPECT_FALSE(cues().musicSource->isPlaying());
    cues().play(SoundCues::Landing);
    EXPECT_FALSE(cues().cueSources[SoundCues::Landing]->isPlaying()) << "no cue with sound off";

    AudioCtrl::instance->setSoundOn(true);
    f.tick();
    EXPECT_TRUE(musicPlays(makeStageMusic(1)));
}

TEST(SoundCues, EveryButtonClickedTaps) {
    FlowWorld f(gameUi());
    f.world.bus().send<LoadEnd>();
    f.tick(30);
    const int before = static_cast<int>(
        std::count(f.lines.begin(), f.lines.end(), std::string("trace: sound cue_tap")));
    ASSERT_TRUE(ui_test::press(f, "Help Button"));
    f.tick(30);
    ASSERT_TRUE(ui_test::press(f, "Back Button"));
    f.tick(2);
    EXPECT_EQ(std::count(f.lines.begin(), f.lines.end(), std::string("trace: sound cue_tap")) -
                  before,
              2);
}

// A stage started while its loop is still being made ahead on the title (a
// quick START) finishes the loop then: a whole, sounding loop, never none.
// Each test runs in a process of its own, so no loop is made before this one.
TEST(GameMusic, ALoopMadeAheadInPartIsFinishedWhenItIsNeeded) {
    EXPECT_FALSE(prepareMusic(12345)) << "the menus' loop is under way, not done";
    const std::shared_ptr<const qv::AudioClip> menu = makeMenuMusic();
    ASSERT_TRUE(menu) << "no loop";
    EXPECT_GT(menu->frameCount(), 44100) << "a loop of bars, not a piece";
    const std::shared_ptr<const qv::AudioClip> stage = makeStageMusic(0);
    ASSERT_TRUE(stage);
    EXPECT_GT(stage->frameCount(), 44100);
}

TEST(SoundCues, TheLoudestEffectWithALandingAndTheMusicStaysBelowFullScale) {
    FlowWorld f(gameUi());
    f.world.bus().send<LoadEnd>();
    f.tick(30);
    qv::AudioSystem& audio = f.world.system<qv::AudioSystem>();
    audio.startRecording();
    f.tick(60); // the music alone
    AudioCtrl::instance->PlaySE(AudioCtrl::HitLightning);
    cues().play(SoundCues::Landing);
    f.tick(30);
    std::vector<int16_t> all = audio.recording();
    const size_t second = static_cast<size_t>(audio.sampleRate());
    Level music = level(all, audio.channels(), 0, second);
    Level mixed = level(all, audio.channels(), second, second + second / 2);
    EXPECT_GT(music.rms, 0.0);
    EXPECT_LT(mixed.peak, 32767) << "clipped";
    // At least 12 dB between the music and the effect over it.
    EXPECT_GT(mixed.rms, 4.0 * music.rms);
    EXPECT_LT(cues().musicSource->volume(), 1.0f) << "ducked under the effect";
}
