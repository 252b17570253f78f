/*
 * Places, turns and scales each child afresh every frame, with no motion carried over.
 */
#include "game/content/hazards/ParticleJitter.h"

#include "engine/core/Transform.h"

void ParticleJitter::update() {
    for (qv::Transform* c : transform().children()) {
        qv::Vec3 p(random_.unit() * 2 - 1, random_.unit() * 2 - 1, random_.unit() * 2 - 1);
        c->setLocalPosition(center + p * radius);
        c->setLocalEulerAngles(
            qv::Vec3(random_.unit() * 360, random_.unit() * 360, random_.unit() * 360));
        float s = 0.5f + random_.unit();
        // One draw sets width and length, so sparks keep their three-to-one stretch.
        c->setLocalScale(qv::Vec3(s, s * 3.0f, s));
    }
}
