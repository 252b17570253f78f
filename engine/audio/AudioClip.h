#pragma once
// A sound in memory: 16-bit PCM, mono or stereo (interleaved), at its own
// sample rate. Clips are shared (std::shared_ptr<const AudioClip>) between
// the sources that play them and the mixer.
#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class AudioClip {
public:
    // `samples` holds frames * channels values. A clip with a channel count
    // other than 1 or 2, or a rate of 0 or less, is kept but empty (it plays
    // as silence of no length) and valid() says so.
    AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples);

    const std::string& name() const { return name_; }
    int sampleRate() const { return sampleRate_; }
    int channels() const { return channels_; }
    int frameCount() const { return channels_ ? static_cast<int>(samples_.size()) / channels_ : 0; }
    float duration() const {
        return sampleRate_ > 0 ? static_cast<float>(frameCount()) / sampleRate_ : 0.0f;
    }
    const std::vector<int16_t>& samples() const { return samples_; }
    bool valid() const { return channels_ > 0 && sampleRate_ > 0; }

private:
    std::string name_;
    int sampleRate_ = 0;
    int channels_ = 0;
    std::vector<int16_t> samples_;
};

} // namespace qv
