#include "game/ui/FlashingImage.h"

#include "engine/core/World.h"
#include "engine/ui/UiImage.h"

void FlashingImage::Flashing() {
    startRoutine(DoFlashing(duration, span, alphaMax));
}

qv::Routine FlashingImage::DoFlashing(float duration, float span, float alphaMax) {
    float elapsed = 0.0f;
    float sinceSwitch = 0.0f;
    bool on = false;
    // The first step runs inside Flashing(), with the frame time of the frame
    // that called it; the first switch comes once more than `span` has gathered.
    while (elapsed < duration) {
        float dt = world().time().deltaTime;
        elapsed += dt;
        sinceSwitch += dt;
        if (sinceSwitch > span) {
            setAlpha(on ? 0.0f : alphaMax);
            sinceSwitch = 0.0f;
            on = !on;
        }
        co_await qv::NextFrame{};
    }
    setAlpha(0.0f);
}

void FlashingImage::setAlpha(float a) {
    if (qv::UiImage* img = image.get()) img->color.a = a;
}
