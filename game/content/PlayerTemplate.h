#pragma once
// The player object of a stage template, as a scene editor would set it up:
// the runner's component with its model and fall effect, its start slot and
// acceleration, and the box collider that is its trigger volume.
namespace qv {
class GameObject;
}

// Fills `player` (an object of the stage template, not yet placed).
// `startSlot` is the cable slot 0..5 it starts on; `baseSpeed` how strongly
// slopes speed it up and slow it down.
void buildPlayer(qv::GameObject& player, int startSlot, float baseSpeed);
