#pragma once
// The full-screen flash of a shock: the image switches on and off every
// `span` seconds for `duration` seconds, then goes dark. Only the image's
// alpha changes; its red, green and blue stay as the scene set them.
//
// Each Flashing() starts a run of its own; two runs at once both write the
// alpha. A run advances with the scaled frame time, so a pause holds it.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"

namespace qv {
class UiImage;
}

class FlashingImage : public qv::Component {
public:
    // ---- Set in the scene
    float duration = 0.0f; // seconds the flashing lasts
    float span = 0.0f;     // seconds between two switches
    float alphaMax = 0.0f; // opacity while lit, 0..1
    qv::Ref<qv::UiImage> image;

    // Starts one flash run with the fields above.
    void Flashing();

private:
    qv::Routine DoFlashing(float duration, float span, float alphaMax);
    void setAlpha(float a);
};
