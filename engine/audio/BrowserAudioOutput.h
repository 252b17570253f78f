#pragma once
// The browser's sound output, Web Audio fed from the mixer: the page has one
// thread, so the frame loop mixes (pump, every frame) and hands the samples
// over as floats to an AudioWorklet, which plays them on the browser's audio
// thread from a queue. The queue is kept a little longer than the longest
// recent frame, so that a slow frame does not run it dry (the worklet counts
// the samples it had to leave silent).
//
// Browsers keep sound off until the player touches, clicks or types, and
// warn about an audio context made before that: the context is made at the
// first such gesture, and nothing is mixed until it runs (as a sound card
// that has not started yet). It is suspended while the game is paused and
// while the page is hidden. Where AudioWorklet is missing (a page served
// over plain http from another machine is not a secure context), the same
// queue plays as scheduled buffers.
//
// Elsewhere (the desktop, node) the class does nothing.
#include "engine/audio/AudioMixer.h"

#include <cstdint>
#include <functional>
#include <vector>

namespace qv {

class BrowserAudioOutput {
public:
    explicit BrowserAudioOutput(AudioMixer& mixer);
    ~BrowserAudioOutput();
    BrowserAudioOutput(const BrowserAudioOutput&) = delete;
    BrowserAudioOutput& operator=(const BrowserAudioOutput&) = delete;

    // Mixes what the queue needs now and hands it over; `onMixed` sees every
    // block mixed.
    void pump(const std::function<void(const int16_t*, int frames)>& onMixed);
    // The game paused (a hidden page, a focus loss, the phone held sideways)
    // or going on.
    void setPaused(bool paused);

private:
    AudioMixer* mixer_;
    std::vector<int16_t> block_;
    std::vector<float> floats_; // block_ for the page: the left channel, then the right
    int rate_ = 0;              // the running context's sample rate; 0 until it runs
};

} // namespace qv
