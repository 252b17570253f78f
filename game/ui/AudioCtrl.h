#pragma once
// The game's three short sound effects, all through one audio source: a new
// effect replaces the clip and starts it from the beginning, cutting off the
// one still sounding. The player reaches it through AudioCtrl::instance.
//
// The player can switch sound off on the title view; the setting is kept in
// the store under kSoundKey (read before the first frame) and, while off,
// no effect plays.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <memory>
#include <vector>

namespace qv {
class AudioSource;
}

class AudioCtrl : public qv::Component {
public:
    // Index of each effect's clip in audioClips.
    enum SEType { HitLightning = 0, HitHuman = 1, Jump = 2 };

    // Filled by the first AudioCtrl to start; nobody clears it (it reads
    // empty once that AudioCtrl is gone). One per thread, as UIManager's.
    static inline thread_local qv::Ref<AudioCtrl> instance;

    qv::Ref<qv::AudioSource> audioSource;
    std::vector<std::shared_ptr<const qv::AudioClip>> audioClips; // indexed by SEType

    static constexpr const char* kSoundKey = "sound";
    bool soundOn = true;

    void start() override;

    // Also vibrates a phone (Vibrate) with the effect.
    void PlaySE(SEType type);
    // A short vibration where the device has one, while sound is on (the
    // sound switch is the one switch for both).
    void Vibrate(int milliseconds);
    void StopSE();
    // Off also silences the effect still sounding.
    void setSoundOn(bool on);
};
