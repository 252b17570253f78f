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

// Solver passes per 1/60 s step and joint iterations per pass: the cable
// chain needs 8 passes not to stretch under a landing; only released cables
// are simulated during play, so the passes are cheap then.
inline constexpr int kPhysicsSubsteps = 8;
inline constexpr int kPhysicsIterations = 10;
// The joints close 0.6 of their error per pass: the freshly laid chain's
// links, which start out of line, pull together before they gather speed,
// so the cable comes to rest sooner.
inline constexpr float kPhysicsJointErrorReduction = 0.6f;

void configurePhysics(qv::World& world);
