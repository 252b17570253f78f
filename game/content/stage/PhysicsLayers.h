#pragma once
// The game's collision layers and physics settings.
//
//   0 default  everything else (the figures' ragdoll bones)
//   1 ground   the endless ground plane: meets the default layer only
//   2 cable    cable parts and their anchors: meet nothing at all (each
//              cable is held by its joints alone, and the endless plane
//              would otherwise pair with every link)
namespace qv {
class World;
}

inline constexpr int kLayerDefault = 0;
inline constexpr int kLayerGround = 1;
inline constexpr int kLayerCable = 2;

// Solver passes per 1/60 s step. Cables are stepped by the direct chain
// solve, which keeps their joints closed in far fewer passes than the
// iterative solver; 6 let a settling cable, pulled four times as hard as in
// play, fall into its sag without stretching. Joint iterations per pass and
// the joint error reduction are for everything else (the figures' ragdolls).
inline constexpr int kPhysicsSubsteps = 6;
inline constexpr int kPhysicsIterations = 10;
// The joints close 0.6 of their error per pass.
inline constexpr float kPhysicsJointErrorReduction = 0.6f;
// Solver passes per step of the runner's swinging legs, alone in their lane
// while it runs. Their motion never reaches the run (where the runner is,
// what it meets), and 2 passes swing them as the world's 6 do.
inline constexpr int kLegLanePasses = 2;

void configurePhysics(qv::World& world);
