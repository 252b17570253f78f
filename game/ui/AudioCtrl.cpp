#include "game/ui/AudioCtrl.h"

#include "engine/audio/AudioSource.h"

void AudioCtrl::start() {
    if (!instance) instance = qv::Ref<AudioCtrl>(this);
}

void AudioCtrl::PlaySE(SEType type) {
    qv::AudioSource* source = audioSource.get();
    auto index = static_cast<size_t>(type);
    if (!source || index >= audioClips.size()) return;
    source->setClip(audioClips[index]);
    source->play();
}

void AudioCtrl::StopSE() {
    if (qv::AudioSource* source = audioSource.get()) source->stop();
}
