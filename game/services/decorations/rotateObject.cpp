#include "game/services/decorations/rotateObject.h"

#include "engine/core/World.h"

#include <cmath>

void rotateObject::update() {
    double t = world().time().time;
    auto wobble = [t](float rate, float size) {
        return static_cast<float>(std::sin(t * rate)) * size;
    };
    transform().setLocalEulerAngles(
        qv::Vec3(wobble(timingX, sizeX), wobble(timingY, sizeY), wobble(timingZ, sizeZ)));
}
