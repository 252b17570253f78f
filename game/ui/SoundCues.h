#pragma once
// The game's sounds beyond AudioCtrl's three effects: a soft tap for every
// button a pointer clicks, the landing, the clear, a new best, a medal, and
// the music, a loop for the menus (and the title) and one for each play
// stage. Each cue has a source of its own, so no cue cuts off an effect or
// another kind of cue, and the music has one more. Everything goes through
// the engine's mixer, as the effects do, and follows the sound switch: with
// sound off nothing plays and the music stops.
//
// The music sits under the effects: while an effect sounds it is ducked to
// kDuck of its level. The player reaches it through SoundCues::instance.
#include "engine/audio/AudioClip.h"
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qv {
class AudioSource;
}

class SoundCues : public qv::Component {
public:
    enum Cue { Tap = 0, Landing = 1, Clear = 2, NewBest = 3, Medal = 4 };
    static constexpr int kCueCount = 5;
    static constexpr float kMusicVolume = 1.0f;
    static constexpr float kDuck = 0.5f;

    // Filled by the first SoundCues to start; nobody clears it.
    static inline qv::Ref<SoundCues> instance;

    // ---- Set in the scene
    std::vector<qv::Ref<qv::AudioSource>> cueSources;           // by Cue
    std::vector<std::shared_ptr<const qv::AudioClip>> cueClips; // by Cue
    qv::Ref<qv::AudioSource> musicSource;
    std::shared_ptr<const qv::AudioClip> menuMusic;
    // The loop of the play stage with template index k.
    std::function<std::shared_ptr<const qv::AudioClip>(int k)> stageMusic;
    // The effects' source, which the music ducks under.
    qv::Ref<qv::AudioSource> effectSource;
    // Makes a piece of the loops not made yet; true once all are. Called once
    // a frame on the title and the menus while a sound device is open, so
    // that a stage's loop is ready before the stage starts.
    std::function<bool()> prepareMusic;

    void start() override;
    // Follows the clicks, the screen (which loop) and the sound switch.
    void update() override;

    void play(Cue cue);
    // The loop that should sound now (none with sound off).
    std::shared_ptr<const qv::AudioClip> wantedMusic();

private:
    bool soundOn() const;
    std::uint64_t clicksHeard_ = 0;
    bool musicPrepared_ = false;
};
