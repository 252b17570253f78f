/*
 * Adds up the playing voices as floats and writes the sum as 16-bit samples. play() appends a
 * voice under a fresh id, and mix() carries the voices on from their stored positions, then
 * removes the one-shots that have ended. Ids count upwards, so stop(), setVolume() and isPlaying()
 * simply find no match for a voice that is gone.
 */
#include "engine/audio/AudioMixer.h"

#include <algorithm>
#include <cmath>

namespace qv {

AudioMixer::AudioMixer(int sampleRate, int channels) {
    setFormat(sampleRate, channels);
}

void AudioMixer::setFormat(int sampleRate, int channels) {
    // mix() divides by the rate, so 0 or less is replaced here.
    sampleRate_ = sampleRate > 0 ? sampleRate : 48000;
    channels_ = channels == 1 ? 1 : 2;
}

AudioMixer::VoiceId AudioMixer::play(std::shared_ptr<const AudioClip> clip, float volume,
                                     bool loop) {
    // Turning away empty clips also keeps mix() from taking fmod by a length of 0.
    if (!clip || !clip->valid() || clip->frameCount() == 0) return 0;
    VoiceId id = nextId_++;
    voices_.push_back(Voice{id, std::move(clip), 0.0, std::max(0.0f, volume), loop});
    return id;
}

void AudioMixer::stop(VoiceId id) {
    voices_.erase(
        std::remove_if(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; }),
        voices_.end());
}

void AudioMixer::stopAll() {
    voices_.clear();
}

bool AudioMixer::isPlaying(VoiceId id) const {
    if (id == 0) return false;
    return std::any_of(voices_.begin(), voices_.end(), [id](const Voice& v) { return v.id == id; });
}

void AudioMixer::setVolume(VoiceId id, float volume) {
    for (Voice& v : voices_)
        if (v.id == id) v.volume = std::max(0.0f, volume);
}

void AudioMixer::mix(int16_t* out, int frames) {
    if (frames <= 0) return;
    const size_t n = static_cast<size_t>(frames) * channels_;
    scratch_.assign(n, 0.0f);
    for (Voice& v : voices_) {
        const AudioClip& c = *v.clip;
        const int cf = c.frameCount();
        const int cc = c.channels();
        const std::vector<int16_t>& s = c.samples();
        // Clip frames per output frame: a 24000 Hz clip on a 48000 Hz output advances by 0.5.
        const double step = static_cast<double>(c.sampleRate()) / sampleRate_;
        const float gain = v.volume * masterVolume / 32768.0f;
        for (int f = 0; f < frames; ++f) {
            if (v.position >= cf) {
                if (!v.loop) break;
                // Keeps the overshoot so that the loop stays in time: position 100.5 in a
                // 100-frame clip becomes 0.5.
                v.position = std::fmod(v.position, static_cast<double>(cf));
            }
            auto i0 = static_cast<int>(v.position);
            // The last frame blends into the first when looping and with itself otherwise, which
            // keeps the read inside the clip.
            int i1 = i0 + 1 < cf ? i0 + 1 : (v.loop ? 0 : i0);
            auto t = static_cast<float>(v.position - i0);
            // Linear interpolation between neighbouring clip frames.
            auto sample = [&](int ch) {
                float a = s[static_cast<size_t>(i0) * cc + ch];
                float b = s[static_cast<size_t>(i1) * cc + ch];
                return a + (b - a) * t;
            };
            if (channels_ == 2) {
                float l = sample(0), r = cc == 2 ? sample(1) : l;
                scratch_[static_cast<size_t>(f) * 2] += l * gain;
                scratch_[static_cast<size_t>(f) * 2 + 1] += r * gain;
            } else {
                float m = cc == 2 ? 0.5f * (sample(0) + sample(1)) : sample(0);
                scratch_[static_cast<size_t>(f)] += m * gain;
            }
            v.position += step;
        }
    }
    voices_.erase(std::remove_if(
                      voices_.begin(), voices_.end(),
                      [](const Voice& v) { return !v.loop && v.position >= v.clip->frameCount(); }),
                  voices_.end());
    for (size_t i = 0; i < n; ++i) {
        // Voices are summed without regard to their number, so loud overlaps are cut here: 0.8 +
        // 0.7 becomes 1.0, written as 32767.
        float x = std::clamp(scratch_[i], -1.0f, 1.0f);
        out[i] = static_cast<int16_t>(std::lround(x * 32767.0f));
    }
}

} // namespace qv
