#pragma once
// The game's three sound effects, made in code (mono, 44.1 kHz), in the
// order of AudioCtrl::SEType:
//
//   hit by a pulse   an electric zap: a falling saw sweep over a mains buzz,
//                    with sparks of crackle that thin out (about 0.5 s)
//   hit by a walker  a body thud: a deep falling sine with a short soft
//                    knock on top (about 0.3 s)
//   jump             a springy boing rising in pitch with a wobble, over a
//                    breath of whoosh (about 0.3 s)
#include "engine/audio/AudioClip.h"

#include <memory>
#include <vector>

std::vector<std::shared_ptr<const qv::AudioClip>> makeSoundEffects();

std::shared_ptr<const qv::AudioClip> makeHitLightningSound();
std::shared_ptr<const qv::AudioClip> makeHitHumanSound();
std::shared_ptr<const qv::AudioClip> makeJumpSound();
