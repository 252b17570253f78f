/*
 * Turns the object in proportion to frame time.
 */
#include "engine/demo/DemoSpinner.h"

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace qv {

void DemoSpinner::update() {
    if (!spinning) return;
    // The rotation carries the object's own axis into world space.
    transform().rotateAbout(transform().rotation() * axis,
                            degreesPerSecond * world().time().deltaTime);
}

} // namespace qv
