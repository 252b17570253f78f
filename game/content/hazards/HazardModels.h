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
namespace qv {
class GameObject;
}

void buildWalkingFigure(qv::GameObject& figure);
void buildPulse(qv::GameObject& pulse);
