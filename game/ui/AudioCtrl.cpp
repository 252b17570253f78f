/*
 * Plays effects and phone vibrations behind one switch, soundOn, which start() reads from the
 * store. setSoundOn changes only the flag in memory and does not write the setting back.
 */
#include "game/ui/AudioCtrl.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/World.h"
#include "engine/platform/BrowserPage.h"
#include "engine/store/KeyValueStore.h"
#include "game/ui/StoreToggle.h"

void AudioCtrl::start() {
    if (!instance) instance = qv::Ref<AudioCtrl>(this);
    soundOn = StoreToggle::read(world().system<qv::KeyValueStore>(), kSoundKey, true);
}

void AudioCtrl::setSoundOn(bool on) {
    soundOn = on;
    if (!on) StopSE();
}

void AudioCtrl::PlaySE(SEType type) {
    qv::AudioSource* source = audioSource.get();
    auto index = static_cast<size_t>(type);
    // With a clip list shorter than the enum, say two clips, Jump (2) returns here, so it neither
    // plays nor vibrates.
    if (!soundOn || !source || index >= audioClips.size()) return;
    source->setClip(audioClips[index]);
    source->play();
    // A phone buzzes with the effect: a tick for a jump, longer for a hit.
    Vibrate(type == Jump ? 12 : type == HitLightning ? 70 : 110);
}

void AudioCtrl::Vibrate(int milliseconds) {
    if (soundOn) qv::BrowserPage::vibrate(milliseconds);
}

void AudioCtrl::StopSE() {
    if (qv::AudioSource* source = audioSource.get()) source->stop();
}
