/*
 * Plays one-shot cues and keeps one music source on the loop the current screen wants. Each update
 * turns a changed click count into a Tap, lets prepareMusic work while on the title, then brings
 * the music source in line with wantedMusic() and sets its volume. Cues and music both ask
 * soundOn(), so switching sound off stops the loop at the next update.
 */
#include "game/ui/SoundCues.h"

#include "engine/audio/AudioSource.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/ui/UiSystem.h"
#include "game/flow/MainCtrl.h"
#include "game/stage/StageCtrl.h"
#include "game/ui/AudioCtrl.h"

void SoundCues::start() {
    if (!instance) instance = qv::Ref<SoundCues>(this);
    // Takes the present count as heard, so clicks from before the start give no tap.
    if (qv::UiSystem* ui = world().findSystem<qv::UiSystem>()) clicksHeard_ = ui->pointerClicks();
}

bool SoundCues::soundOn() const {
    AudioCtrl* audio = AudioCtrl::instance.get();
    return !audio || audio->soundOn;
}

void SoundCues::play(Cue cue) {
    auto i = static_cast<size_t>(cue);
    if (!soundOn() || i >= cueSources.size() || i >= cueClips.size()) return;
    qv::AudioSource* source = cueSources[i].get();
    if (!source) return;
    source->setClip(cueClips[i]);
    source->play();
}

std::shared_ptr<const qv::AudioClip> SoundCues::wantedMusic() {
    if (!soundOn()) return nullptr;
    MainCtrl* main = MainCtrl::Instance(world());
    StageCtrl* stage = StageCtrl::current(world());
    if (!main || main->isTitle || !stage || main->stages.empty() || !stageMusic) return menuMusic;
    // Indices past the templates wrap round: with 3 templates, stage 4 plays loop 1. The empty
    // check above keeps the divisor from being zero.
    return stageMusic(stage->stageIndex % static_cast<int>(main->stages.size()));
}

void SoundCues::update() {
    if (qv::UiSystem* ui = world().findSystem<qv::UiSystem>()) {
        std::uint64_t clicks = ui->pointerClicks();
        // Several clicks since the last update still give one tap.
        if (clicks != clicksHeard_) play(Tap);
        clicksHeard_ = clicks;
    }
    // Only where there is sound to hear: a headless run makes a loop when it
    // needs one, as before.
    qv::AudioSystem* audio = world().findSystem<qv::AudioSystem>();
    if (prepareMusic && !musicPrepared_ && audio && audio->hasDevice()) {
        MainCtrl* main = MainCtrl::Instance(world());
        if (main && main->isTitle) musicPrepared_ = prepareMusic();
    }
    qv::AudioSource* music = musicSource.get();
    if (!music) return;
    std::shared_ptr<const qv::AudioClip> wanted = wantedMusic();
    if (!wanted) {
        // A loop already playing the wanted clip falls through both branches, so it is not
        // restarted every frame.
        if (music->isPlaying()) music->stop();
    } else if (music->clip() != wanted || !music->isPlaying()) {
        music->setClip(wanted);
        music->loop = true;
        music->play();
    }
    qv::AudioSource* effects = effectSource.get();
    float volume = effects && effects->isPlaying() ? kMusicVolume * kDuck : kMusicVolume;
    if (music->volume() != volume) music->setVolume(volume);
}
