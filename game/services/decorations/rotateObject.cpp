#include "game/services/decorations/rotateObject.h"

#include "engine/core/World.h"

#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h

void rotateObject::update() {
    double t = world().time().time;
    auto wobble = [t](float rate, float size) {
        return static_cast<float>(std::sin(t * rate)) * size;
    };
    transform().setLocalEulerAngles(
        qv::Vec3(wobble(timingX, sizeX), wobble(timingY, sizeY), wobble(timingZ, sizeZ)));
}
