/*
 * Stores samples only under a usable format, leaving rate and channels at 0 otherwise.
 */
#include "engine/audio/AudioClip.h"

namespace qv {

AudioClip::AudioClip(std::string name, int sampleRate, int channels, std::vector<int16_t> samples)
    : name_(std::move(name)) {
    if ((channels == 1 || channels == 2) && sampleRate > 0) {
        sampleRate_ = sampleRate;
        channels_ = channels;
        samples_ = std::move(samples);
        // Drops a trailing partial frame: 5 stereo samples become 4.
        samples_.resize(samples_.size() - samples_.size() % static_cast<size_t>(channels));
    }
}

} // namespace qv
