/*
 * Plays an effect by putting its clip on the shared source, provided that sound is on and both
 * source and clip entry exist.
 */
#include "game/ui/AudioCtrl.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/store/KeyValueStore.h"
#include "game/ui/StoreToggle.h"

void AudioCtrl::start() {
    if (!instance) instance = qv::Ref<AudioCtrl>(this);
    soundOn = StoreToggle::read(world().system<qv::KeyValueStore>(), kSoundKey, true);
}

// Changes the running setting only; nothing is written to the store here.
void AudioCtrl::setSoundOn(bool on) {
    soundOn = on;
    if (!on) StopSE();
}

void AudioCtrl::PlaySE(SEType type) {
    qv::AudioSource* source = audioSource.get();
    auto index = static_cast<size_t>(type);
    if (!soundOn || !source || index >= audioClips.size()) return;
    source->setClip(audioClips[index]);
    source->play();
}

void AudioCtrl::StopSE() {
    if (qv::AudioSource* source = audioSource.get()) source->stop();
}
