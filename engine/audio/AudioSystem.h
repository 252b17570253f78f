#pragma once
// The world's sound: one mixer, fed by the audio sources, drained either by
// the sound card (openDevice) or, headless, by the frame clock: each frame
// mixes that frame's length of sound, so what plays, and for how long, is the
// same with or without a device. A recording keeps what was mixed, for tests
// that listen.
#include "engine/audio/AudioClip.h"
#include "engine/audio/AudioDevice.h"
#include "engine/audio/AudioMixer.h"
#include "engine/core/WorldSystem.h"

#include <memory>
#include <string>
#include <vector>

namespace qv {

class World;

class AudioSystem final : public WorldSystem {
public:
    using VoiceId = AudioMixer::VoiceId;

    explicit AudioSystem(World& world);
    ~AudioSystem() override;

    // Opens the sound card; without one, SDL's dummy driver, with one warning
    // line in the log. False only when SDL has no audio at all.
    bool openDevice();
    void closeDevice();
    bool hasDevice() const { return device_ != nullptr; }
    std::string driverName() const { return device_ ? device_->driverName() : "none"; }
    // Application paused / resumed: the device stops and starts.
    void setPaused(bool paused);

    VoiceId play(std::shared_ptr<const AudioClip> clip, float volume = 1.0f, bool loop = false);
    void stop(VoiceId id);
    void stopAll();
    bool isPlaying(VoiceId id);
    void setVolume(VoiceId id, float volume);
    int voiceCount();

    // Keeps everything mixed from now on (device or frame clock).
    void startRecording();
    void stopRecording();
    // Interleaved 16-bit samples at sampleRate() / channels().
    std::vector<int16_t> recording();
    int sampleRate() const { return mixer_.sampleRate(); }
    int channels() const { return mixer_.channels(); }
    bool writeRecording(const std::string& path, std::string& error);

    void frameStep(float dt) override;
    int order() const override { return 100; }

private:
    World* world_;
    AudioMixer mixer_;
    std::unique_ptr<AudioDevice> device_;
    bool recordingOn_ = false;
    std::vector<int16_t> recorded_;
    std::vector<int16_t> block_;
    double pendingFrames_ = 0.0;
};

} // namespace qv
