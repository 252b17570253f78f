/*
 * Ties a component to at most one voice in the world's AudioSystem, remembered by id. play()
 * replaces that voice, and the other methods take id 0 to mean silence.
 */
#include "engine/audio/AudioSource.h"

#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"

namespace qv {

void AudioSource::play() {
    AudioSystem& audio = world().system<AudioSystem>();
    if (voice_) audio.stop(voice_);
    // Ends up 0 for a missing or empty clip, after the previous sound has been cut off.
    voice_ = audio.play(clip_, volume_, loop);
    world().log().tracef("sound {}", clip_ ? clip_->name() : std::string("(no clip)"));
}

void AudioSource::stop() {
    if (!voice_) return;
    if (AudioSystem* audio = world().findSystem<AudioSystem>()) audio->stop(voice_);
    voice_ = 0;
}

bool AudioSource::isPlaying() const {
    if (!voice_) return false;
    AudioSystem* audio = world().findSystem<AudioSystem>();
    return audio && audio->isPlaying(voice_);
}

void AudioSource::setVolume(float v) {
    volume_ = v < 0.0f ? 0.0f : v;
    if (voice_) {
        if (AudioSystem* audio = world().findSystem<AudioSystem>())
            audio->setVolume(voice_, volume_);
    }
}

} // namespace qv
