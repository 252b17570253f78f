#pragma once
// The marks a flick leaves at the runner (see game/ui/FlickMarks.h): a band
// of light for the landing cable, an arrow over the landing point and the
// red cross of a flick gone nowhere, in a colour no hazard, the ghost or the
// scenery has.
#include "engine/math/Math.h"

namespace qv {
class GameObject;
}

// Lime: unlike the walkers' pink, the pulses' ice blue, the ghost's pale
// blue, the runner's orange and every stage look's land and sky.
inline const qv::Color kFlickAimColor{0.62f, 1.0f, 0.22f, 1};
inline const qv::Color kFlickBlockedColor{0.95f, 0.16f, 0.12f, 1};

// Builds them under `parent` (the stage root) for the runner on `runner`.
void buildFlickMarks(qv::GameObject& parent, qv::GameObject& runner);
