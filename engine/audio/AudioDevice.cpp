/*
 * Opens an audio output and feeds it from an AudioMixer. With SDL, open() tries the default
 * driver, then the dummy one, tells the mixer the format obtained and starts the stream; from then
 * on callback() pulls blocks on SDL's thread. In the browser no SDL device is opened, so id_ stays
 * 0, lock() and unlock() do nothing, and pump() moves the sound.
 */
#include "engine/audio/AudioDevice.h"

#include "engine/core/DriverAllocationScope.h"

#include <SDL.h>
#include <fmt/format.h>

#include <cstdio>
#if defined(__linux__)
#include <fcntl.h>
#include <unistd.h>
#endif

namespace qv {

namespace {

bool openWith(SDL_AudioDeviceID& id, SDL_AudioSpec& got, void* self,
              void (*cb)(void*, Uint8*, int)) {
    // Rate and channel count may differ from these wishes, but the sample format may not: SDL
    // converts if needed, so callback() can count on 16-bit samples.
    SDL_AudioSpec want{};
    want.freq = 48000;
    want.format = AUDIO_S16SYS;
    want.channels = 2;
    want.samples = 1024; // about 21 ms: short enough for a tap to sound at once
    want.callback = cb;
    want.userdata = self;
    id = SDL_OpenAudioDevice(nullptr, 0, &want, &got,
                             SDL_AUDIO_ALLOW_FREQUENCY_CHANGE | SDL_AUDIO_ALLOW_CHANNELS_CHANGE);
    if (id != 0 && (got.channels < 1 || got.channels > 2)) {
        SDL_CloseAudioDevice(id);
        id = 0;
        // Set after the close, so that the caller's SDL_GetError() gives this reason.
        SDL_SetError("unsupported channel count");
    }
    return id != 0;
}

// alsa-lib writes its own complaints straight to standard error when there is
// no card; we report the failure ourselves in one line, so while the real
// device is tried its chatter goes to /dev/null.
class QuietStderr {
public:
    QuietStderr() {
#if defined(__linux__)
        // Flushed before the switch, so that text already buffered still reaches the real standard
        // error.
        std::fflush(stderr);
        saved_ = dup(2);
        int null = ::open("/dev/null", O_WRONLY);
        if (saved_ >= 0 && null >= 0) dup2(null, 2);
        // Descriptor 2 keeps /dev/null open by itself after dup2.
        if (null >= 0) close(null);
#endif
    }
    ~QuietStderr() {
#if defined(__linux__)
        // Flushed while descriptor 2 is still redirected, so that chatter left in the buffer is
        // dropped too.
        std::fflush(stderr);
        if (saved_ >= 0) {
            dup2(saved_, 2);
            close(saved_);
        }
#endif
    }
    QuietStderr(const QuietStderr&) = delete;
    QuietStderr& operator=(const QuietStderr&) = delete;

private:
    [[maybe_unused]] int saved_ = -1; // only where stderr is redirected (Linux)
};

} // namespace

void AudioDevice::callback(void* self, uint8_t* stream, int bytes) {
    auto* d = static_cast<AudioDevice*>(self);
    const int channels = d->mixer_->channels();
    // A frame is one sample per channel: 4096 bytes of 16-bit stereo make 4096 / 4 = 1024 frames.
    const int frames = bytes / static_cast<int>(sizeof(int16_t) * channels);
    auto* out = reinterpret_cast<int16_t*>(stream);
    d->mixer_->mix(out, frames);
    if (d->onMixed) d->onMixed(out, frames);
}

std::unique_ptr<AudioDevice> AudioDevice::open(AudioMixer& mixer, std::string& warning,
                                               std::string& error) {
    std::unique_ptr<AudioDevice> d(new AudioDevice());
    d->mixer_ = &mixer;
#ifdef __EMSCRIPTEN__
    // Not SDL's Web Audio driver, which plays through the deprecated
    // ScriptProcessorNode.
    (void)warning;
    (void)error;
    d->browser_ = std::make_unique<BrowserAudioOutput>(mixer);
    d->driver_ = "web audio";
    return d;
#endif
    DriverAllocationScope drivers;
    SDL_AudioDeviceID id = 0;
    SDL_AudioSpec got{};
    std::string firstError;
    bool ok = false;
    {
        QuietStderr quiet;
        ok = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        if (ok) {
            d->initialisedSubsystem_ = true;
            ok = openWith(id, got, d.get(), &AudioDevice::callback);
            if (!ok) {
                // Copied now, because later SDL calls can overwrite the error text.
                firstError = SDL_GetError();
                // SDL counts initialisations and picks the driver only on the first, so the failed
                // one must be shut down before the dummy can be chosen.
                SDL_QuitSubSystem(SDL_INIT_AUDIO);
                d->initialisedSubsystem_ = false;
            }
        } else {
            firstError = SDL_GetError();
        }
    }
    if (!ok) {
        // Over SDL_AUDIODRIVER too, which would otherwise name the failed driver again.
        SDL_SetHintWithPriority(SDL_HINT_AUDIODRIVER, "dummy", SDL_HINT_OVERRIDE);
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            error =
                fmt::format("no sound: {} (and the dummy driver: {})", firstError, SDL_GetError());
            return nullptr;
        }
        // Set before the device is tried: if that fails, destroying `d` shuts the subsystem down.
        d->initialisedSubsystem_ = true;
        if (!openWith(id, got, d.get(), &AudioDevice::callback)) {
            error =
                fmt::format("no sound: {} (and the dummy driver: {})", firstError, SDL_GetError());
            return nullptr;
        }
        warning = fmt::format("audio: no sound device ({}); playing silently", firstError);
    }
    d->id_ = id;
    const char* name = SDL_GetCurrentAudioDriver();
    d->driver_ = name ? name : "";
    // SDL opens devices paused, so the mixer has the real format before the first callback asks
    // for sound.
    mixer.setFormat(got.freq, got.channels);
    SDL_PauseAudioDevice(id, 0);
    return d;
}

AudioDevice::~AudioDevice() {
    DriverAllocationScope drivers;
    // Closing the device ends its callbacks, so it comes before the subsystem's shutdown. Either
    // step is skipped when open() did not get that far.
    if (id_) SDL_CloseAudioDevice(id_);
    if (initialisedSubsystem_) SDL_QuitSubSystem(SDL_INIT_AUDIO);
}

void AudioDevice::lock() {
    if (id_) SDL_LockAudioDevice(id_);
}

void AudioDevice::unlock() {
    if (id_) SDL_UnlockAudioDevice(id_);
}

void AudioDevice::setPaused(bool paused) {
    if (id_) SDL_PauseAudioDevice(id_, paused ? 1 : 0);
    if (browser_) browser_->setPaused(paused);
}

void AudioDevice::pump() {
    if (browser_) browser_->pump(onMixed);
}

} // namespace qv
