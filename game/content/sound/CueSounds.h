#pragma once
// The game's short cues beyond its three effects, made in code (mono,
// 44.1 kHz), in the order of SoundCues::Cue. All of them are soft beside the
// effects (peaks from 0.22 to 0.4 of full scale), so that they never hide one:
//
//   tap        a soft wooden tick, for every button (40 ms)
//   landing    a low, muffled thump as the runner's feet meet the cable (0.15 s)
//   clear      a rising run of four bright notes (0.9 s)
//   new best   two quick high notes with a shimmer (0.6 s)
//   medal      a struck bell, ringing out (1.2 s)
#include "engine/audio/AudioClip.h"

#include <memory>
#include <vector>

std::vector<std::shared_ptr<const qv::AudioClip>> makeSoundCues();
