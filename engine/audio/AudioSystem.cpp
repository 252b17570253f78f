/*
 * Owns the way from the game's calls to the mixer, with or without a device. Calls that start,
 * stop or query voices take the device's lock, since SDL's callback mixes on another thread. With
 * a device, mixed blocks reach the recording through onMixed; without one, frameStep() mixes them
 * itself, so voices still advance and end and recording still works.
 */
#include "engine/audio/AudioSystem.h"

#include "engine/audio/WavFile.h"
#include "engine/core/World.h"

namespace qv {

namespace {
// Holds the device's lock for a scope (a no-op without a device).
class DeviceLock {
public:
    explicit DeviceLock(AudioDevice* d) : d_(d) {
        if (d_) d_->lock();
    }
    ~DeviceLock() {
        if (d_) d_->unlock();
    }
    DeviceLock(const DeviceLock&) = delete;
    DeviceLock& operator=(const DeviceLock&) = delete;

private:
    AudioDevice* d_;
};
} // namespace

AudioSystem::AudioSystem(World& world) : world_(&world) {}

AudioSystem::~AudioSystem() {
    closeDevice();
}

bool AudioSystem::openDevice() {
    if (device_) return true;
    std::string warning, error;
    device_ = AudioDevice::open(mixer_, warning, error);
    // A warning can come with a working device, the silent dummy; `error` matters only when none
    // was returned.
    if (!warning.empty()) world_->log().warning(warning);
    if (!device_) {
        world_->log().warning(error);
        return false;
    }
    device_->onMixed = [this](const int16_t* samples, int frames) {
        // Under SDL this runs on the audio thread with the device's lock held, which is why the
        // recording methods take that lock. A block of 1024 stereo frames adds 2048 values.
        if (recordingOn_) {
            recorded_.insert(recorded_.end(), samples,
                             samples + static_cast<size_t>(frames) * mixer_.channels());
        }
    };
    return true;
}

void AudioSystem::closeDevice() {
    // The device's destructor stops the callback before the mixer goes.
    device_.reset();
}

void AudioSystem::setPaused(bool paused) {
    if (device_) device_->setPaused(paused);
}

AudioSystem::VoiceId AudioSystem::play(std::shared_ptr<const AudioClip> clip, float volume,
                                       bool loop) {
    DeviceLock l(device_.get());
    return mixer_.play(std::move(clip), volume, loop);
}

void AudioSystem::stop(VoiceId id) {
    DeviceLock l(device_.get());
    mixer_.stop(id);
}

void AudioSystem::stopAll() {
    DeviceLock l(device_.get());
    mixer_.stopAll();
}

bool AudioSystem::isPlaying(VoiceId id) {
    DeviceLock l(device_.get());
    return mixer_.isPlaying(id);
}

void AudioSystem::setVolume(VoiceId id, float volume) {
    DeviceLock l(device_.get());
    mixer_.setVolume(id, volume);
}

int AudioSystem::voiceCount() {
    DeviceLock l(device_.get());
    return mixer_.voiceCount();
}

void AudioSystem::startRecording() {
    DeviceLock l(device_.get());
    recordingOn_ = true;
    recorded_.clear();
}

void AudioSystem::stopRecording() {
    DeviceLock l(device_.get());
    // The samples are kept until the next startRecording() clears them.
    recordingOn_ = false;
}

std::vector<int16_t> AudioSystem::recording() {
    DeviceLock l(device_.get());
    // The copy is made before the lock is released, so the callback cannot append to it halfway.
    return recorded_;
}

bool AudioSystem::writeRecording(const std::string& path, std::string& error) {
    return WavFile::write(path, recording(), mixer_.sampleRate(), mixer_.channels(), error);
}

void AudioSystem::frameStep(float) {
    if (device_) {
        device_->pump(); // SDL's callback drains the mixer by itself, the browser's output here
        return;
    }
    // Sound runs on real time: a paused game clock does not stop it.
    pendingFrames_ += static_cast<double>(world_->time().unscaledDeltaTime) * mixer_.sampleRate();
    // Only whole frames are mixed and the fraction is carried over, so rounding does not slow the
    // sound. At 48000 Hz a step of 0.0101 s gives 484.8: 484 are mixed and 0.8 stays, so the next
    // such step has 485.6 and mixes 485.
    auto frames = static_cast<int>(pendingFrames_);
    if (frames <= 0) return;
    pendingFrames_ -= frames;
    block_.resize(static_cast<size_t>(frames) * mixer_.channels());
    mixer_.mix(block_.data(), frames);
    if (recordingOn_) recorded_.insert(recorded_.end(), block_.begin(), block_.end());
}

} // namespace qv
