#pragma once
// The game scene as a scene editor would lay it out: the game controller and
// the shared objects it hands to the stages and the runner.
#include "engine/core/Template.h"
#include "engine/math/Math.h"
#include "game/flow/MedalTimes.h"

#include <optional>
#include <string>
#include <vector>

namespace qv {
class World;
}

// The plates behind the texts over the 3D scene: white text on the first and
// the split's green and red on the second stay at 4.5:1 or better even over
// a white sky.
inline constexpr qv::Color kTextPlate{0.04f, 0.06f, 0.10f, 0.72f};
inline constexpr qv::Color kSplitPlate{0.04f, 0.06f, 0.10f, 0.88f};

// Builds the game scene into `world` (call from the scene's builder). The
// title stage and the play stages are the controller's templates; `medals`
// the play stages' medal times, in the same order.
void buildGameScene(qv::World& world, const qv::Template& titleStage,
                    const std::vector<qv::Template>& stages,
                    const std::vector<std::optional<MedalTimes>>& medals = {});
