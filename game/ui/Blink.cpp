#include "game/ui/Blink.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h

void Blink::start() {
    if (auto* img = gameObject().getComponent<qv::UiImage>()) {
        thisObjType = ObjType::IMAGE;
        image = img;
    } else if (auto* txt = gameObject().getComponent<qv::UiText>()) {
        thisObjType = ObjType::TEXT;
        text = txt;
    }
}

void Blink::update() {
    // Without its graphic there is nothing to pulse, and the phase waits too.
    switch (thisObjType) {
    case ObjType::TEXT:
        if (qv::UiText* t = text.get()) t->color = GetAlphaColor(t->color);
        break;
    case ObjType::IMAGE:
        if (qv::UiImage* i = image.get()) i->color = GetAlphaColor(i->color);
        break;
    }
}

qv::Color Blink::GetAlphaColor(qv::Color color) {
    time += world().time().deltaTime * 5.0f * speed;
    // Maps the sine's -1..1 onto 0..1: phase 0 gives 0.5 and pi / 2 gives 1.
    color.a = 0.5f + 0.5f * std::sin(time);
    return color;
}
