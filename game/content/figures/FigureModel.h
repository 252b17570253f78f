#pragma once
// The human figure "woman_farm" that the runner and the walking figures
// carry: a low-poly body of capsules and boxes on a real bone hierarchy,
//
//   woman_farm (Animator)
//     Root_M (pelvis)
//       Spine1_M (torso)
//         Neck_M -> Head_M
//         Scapula_L -> Shoulder_L -> Elbow_L      (and the same on the right)
//       Hip_L -> Knee_L                           (and the same on the right)
//
// Every bone but Head_M has a rigid body, a collider and (below Root_M) a
// joint to its parent's body with limits a human body has, so the figure
// falls as a ragdoll. Bodies start kinematic with colliders on; the owner's
// set-up decides what is physical.
//
// The animator plays the figure's controller: the running pose by default,
// the jumps on the triggers "Jump001", "Jump002", "Jump003" (three big
// jumps) and "Jump101" (a short hop), "reset" back to the running pose, and
// "Enemy001" to walk, at the float "Speed". Every state carries a
// StateMachineCtrl.
#include "engine/anim/AnimatorController.h"
#include "engine/core/Template.h"
#include "engine/math/Math.h"

#include <memory>

namespace qv {
class GameObject;
}

enum class FigureLook {
    Runner, // bright: the player
    Walker, // work clothes and a straw hat: the walking figures
    Ghost,  // pale and see-through, without bodies or colliders: the best run
};

// The ghost's opacity when nothing is near it.
inline constexpr float kGhostAlpha = 0.42f;

// The height of the soles above the figure's own origin: the runner's model
// hangs this far below the cable point, so its feet stand on the cable.
inline constexpr float kFigureSoleHeight = 0.322f;
// The figure's size: about 0.6 units from soles to crown.
inline constexpr float kFigureScale = 0.65f;

// The controller every figure shares.
std::shared_ptr<const qv::AnimatorController> figureAnimatorController();

// Builds "woman_farm" and its bones under `parent` (at its origin).
qv::GameObject& buildFigure(qv::GameObject& parent, FigureLook look);

// The runner's model: a root with a PlayerPrefabCtrl, the figure, and the two
// shock effects (inactive).
qv::Template playerModelTemplate();

// The ghost's model: the runner's figure in the Ghost look, drawn only.
qv::Template ghostModelTemplate();

// The fall effect: a puff of dust that spreads and fades, then goes.
qv::Template dropEffectTemplate();
