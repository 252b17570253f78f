#include "game/content/hazards/ArcCrackle.h"

#include "engine/core/Transform.h"

void ArcCrackle::update() {
    for (qv::Transform* c : transform().children()) {
        c->setLocalEulerAngles(
            qv::Vec3(random_.next() * 360, random_.next() * 360, random_.next() * 360));
        float s = random_.next() < showChance ? 0.7f + 0.6f * random_.next() : 0.0f;
        c->setLocalScale(qv::Vec3(s));
    }
}
