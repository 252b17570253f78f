#pragma once
// What the game's frame benchmarks start from: the game scene with stage 1
// started as its button would start it, its cables settled and a second of
// play run.
namespace qv {
class World;
}
class MainCtrl;

// The game controller, or null when stage 1 did not get into play.
MainCtrl* startStageOnePlay(qv::World& world);
