#pragma once
// Mixes the voices that are sounding into an output stream of its own rate
// and channel count (16-bit interleaved). Clips of other rates are resampled
// linearly; mono clips play on both channels.
//
// Not thread-safe by itself: the SDL device locks around every call (its
// callback runs on SDL's audio thread).
#include "engine/audio/AudioClip.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

class AudioMixer {
public:
    using VoiceId = uint64_t; // 0 is never a voice

    explicit AudioMixer(int sampleRate = 48000, int channels = 2);

    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    // The device may settle on another format than asked for.
    void setFormat(int sampleRate, int channels);

    // Starts `clip` from its beginning; returns 0 for an empty or invalid clip.
    VoiceId play(std::shared_ptr<const AudioClip> clip, float volume = 1.0f, bool loop = false);
    void stop(VoiceId id);
    void stopAll();
    bool isPlaying(VoiceId id) const;
    void setVolume(VoiceId id, float volume);
    int voiceCount() const { return static_cast<int>(voices_.size()); }

    float masterVolume = 1.0f;

    // Mixes the next `frames` frames into `out` (frames * channels values);
    // voices that reach their end are dropped.
    void mix(int16_t* out, int frames);

private:
    struct Voice {
        VoiceId id;
        std::shared_ptr<const AudioClip> clip;
        double position; // in clip frames
        float volume;
        bool loop;
    };
    int sampleRate_, channels_;
    std::vector<Voice> voices_;
    std::vector<float> scratch_;
    VoiceId nextId_ = 1;
};

} // namespace qv
