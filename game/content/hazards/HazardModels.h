#pragma once
// What the stage template hangs on its hazard objects.
//
// A walking figure: the box collider of its own object (its trigger volume),
// its EnemyCtrl with the figure in work clothes under "Model", soles on the
// cable point like the runner's.
//
// A pulse: its box collider, its EnemyVoltCtrl and the spark itself, a
// white-hot core in two flickering shells of blue light with sparks
// crackling round it, all glowing on their own (unlit and emissive).
#include "engine/math/Math.h"

namespace qv {
class GameObject;
}

// The colours that tell a hazard's cable: the walker's ring and the pulse's light.
inline const qv::Color kWalkerRingColor{1.0f, 0.22f, 0.55f, 1};
inline const qv::Color kPulseLightColor{0.55f, 0.95f, 1.0f, 1};

void buildWalkingFigure(qv::GameObject& figure);
void buildPulse(qv::GameObject& pulse);
