#pragma once
// Makes a UI text or image pulse softly in and out of view: its alpha swings
// between 0 and 1 around 0.5, once every 2 pi / (5 * speed) seconds of game
// time (about 1.26 s at speed 1), starting at 0.5 and rising. Red, green and
// blue stay. The phase carries on where it was when the object comes back.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

namespace qv {
class UiImage;
class UiText;
} // namespace qv

class Blink : public qv::Component {
public:
    enum class ObjType { TEXT = 0, IMAGE = 1 };

    float speed = 1.0f; // rate of the pulse
    qv::Ref<qv::UiText> text;
    qv::Ref<qv::UiImage> image;
    float time = 0.0f; // phase, radians
    ObjType thisObjType = ObjType::TEXT;

    // Picks the graphic on the same object: an image wins over a text.
    void start() override;
    void update() override;

private:
    qv::Color GetAlphaColor(qv::Color color);
};
