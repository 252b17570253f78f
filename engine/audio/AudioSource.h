#pragma once
// Plays one clip at a time on its object. play() always starts the clip from
// its beginning and cuts off whatever this source was sounding; stop() ends
// it. Disabling or destroying the source stops it too.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/Component.h"

#include <memory>

namespace qv {

class AudioSource : public Component {
public:
    void setClip(std::shared_ptr<const AudioClip> clip) { clip_ = std::move(clip); }
    const std::shared_ptr<const AudioClip>& clip() const { return clip_; }

    void play();
    void stop();
    bool isPlaying() const;

    float volume() const { return volume_; }
    void setVolume(float v);
    bool loop = false;

    void onDisable() override { stop(); }
    void onDestroy() override { stop(); }

private:
    std::shared_ptr<const AudioClip> clip_;
    AudioMixer::VoiceId voice_ = 0;
    float volume_ = 1.0f;
};

} // namespace qv
