/*
 * One random draw per shell drives both its scale and its meshes' emission, so size and brightness
 * move together.
 */
#include "game/content/hazards/PulseFlicker.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/render/MeshRenderer.h"

#include <vector>

void PulseFlicker::update() {
    for (qv::Transform* c : transform().children()) {
        float k = random_.unit();
        // Overwrites the shell's scale outright, so its own size has to sit on the body below.
        c->setLocalScale(qv::Vec3(minScale + (maxScale - minScale) * k));
        // Brighter as it swells; the alpha stays as the shell was made.
        float bright = 0.55f + 0.45f * k;
        for (qv::Transform* body : c->children())
            for (qv::MeshRenderer* r : body->gameObject().getComponents<qv::MeshRenderer>()) {
                // Worked out from the base colour, not the last emission, so dimming never builds
                // up.
                r->material.emission.r = r->material.baseColor.r * bright;
                r->material.emission.g = r->material.baseColor.g * bright;
                r->material.emission.b = r->material.baseColor.b * bright;
            }
    }
}
