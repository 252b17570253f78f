/*
 * Re-rolls each child's angles and scale from scratch every frame; an arc that is out is scaled to
 * zero, not deactivated.
 */
#include "game/content/hazards/ArcCrackle.h"

#include "engine/core/Transform.h"

void ArcCrackle::update() {
    for (qv::Transform* c : transform().children()) {
        c->setLocalEulerAngles(
            qv::Vec3(random_.unit() * 360, random_.unit() * 360, random_.unit() * 360));
        float s = random_.unit() < showChance ? 0.7f + 0.6f * random_.unit() : 0.0f;
        c->setLocalScale(qv::Vec3(s));
    }
}
