#pragma once
// The glow of an electric pulse: every frame each child of this object (a
// shell) swells and shrinks a little at random, and the emission of the
// meshes on the shell's own children brightens and dims with it, which reads as a charge crackling
// on the wire. Uses its own random sequence, not the game's.
#include "engine/core/Component.h"
#include "engine/core/SmallRandom.h"
#include "engine/math/Math.h"

class PulseFlicker : public qv::Component {
public:
    float minScale = 0.7f; // of each shell's own size
    float maxScale = 1.3f;

    void update() override;

private:
    qv::SmallRandom random_{0x2545f491u};
};
