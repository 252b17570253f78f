#pragma once
// The game's music, made in code (mono, 44.1 kHz) as its effects are: one
// loop for the menus and one for each play stage, each a few bars that join
// end to start without a seam (what rings on past the end is folded back
// onto the start). The loops sit well under the effects: peaks at 0.08 of
// full scale.
//
//   menus     a slow, warm pad with a gentle arpeggio over it
//   stage 1   bright and steady: pad, plucked bass, arpeggio, soft hats
//   stage 2   in a minor key, a little quicker
//   stage 3   the quickest and darkest, with a driving bass
//
// Each loop is made once and kept for the life of the program: on first use,
// or ahead of it a piece at a time (prepareMusic), so that starting a stage
// does not pay for its loop in one frame. The pieces add up to the same
// samples as making a loop at once.
#include "engine/audio/AudioClip.h"

#include <cstddef>
#include <memory>

// Loudest sample of every music loop.
inline constexpr float kMusicPeak = 0.08f;

std::shared_ptr<const qv::AudioClip> makeMenuMusic();
// templateIndex counts from 0 (stage 1); stages past the third reuse the
// three loops in turn.
std::shared_ptr<const qv::AudioClip> makeStageMusic(int templateIndex);
// Makes `samples` samples' worth of the next loop not made yet (the stages'
// in order); true once every loop is made.
bool prepareMusic(size_t samples);
// The piece the title and the menus make a frame (a stage's loop is some
// 3.4 million samples of notes).
inline constexpr size_t kMusicPiece = 40000;
