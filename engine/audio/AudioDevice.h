#pragma once
// The sound card, through SDL: a callback on SDL's audio thread pulls mixed
// sound from an AudioMixer. Without a usable device (no ALSA card, say) it
// falls back to SDL's "dummy" driver, which consumes sound at the real rate
// and plays nothing, so the game goes on the same way. In the browser the
// device is the page's own Web Audio output (BrowserAudioOutput), fed from
// the frame loop by pump().
#include "engine/audio/AudioMixer.h"
#include "engine/audio/BrowserAudioOutput.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace qv {

class AudioDevice {
public:
    // Opens the default device (or the dummy driver). `warning` gets one line
    // when the fallback was taken. Null (with `error`) only if even that fails.
    static std::unique_ptr<AudioDevice> open(AudioMixer& mixer, std::string& warning,
                                             std::string& error);
    ~AudioDevice();
    AudioDevice(const AudioDevice&) = delete;
    AudioDevice& operator=(const AudioDevice&) = delete;

    // Hold the lock around every use of the mixer from the game's side.
    void lock();
    void unlock();
    // Stops and restarts the stream (application paused / resumed).
    void setPaused(bool paused);
    // Once a frame: an output fed from the frame loop (the browser's) takes
    // the sound it needs now; SDL's device pulls it by itself.
    void pump();

    const std::string& driverName() const { return driver_; }
    bool isDummy() const { return driver_ == "dummy"; }

    // Called (with the lock held) with every block just mixed.
    std::function<void(const int16_t*, int frames)> onMixed;

private:
    AudioDevice() = default;
    static void callback(void* self, uint8_t* stream, int bytes);

    AudioMixer* mixer_ = nullptr;
    uint32_t id_ = 0;
    std::string driver_;
    bool initialisedSubsystem_ = false;
    std::unique_ptr<BrowserAudioOutput> browser_;
};

} // namespace qv
