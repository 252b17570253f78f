#include "game/content/hazards/ParticleBurst.h"

#include "engine/core/GameObject.h"
#include "engine/core/Transform.h"
#include "engine/core/World.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>
#include <cmath>

void ParticleBurst::start() {
    // Directions come from the particles' own start offsets, so the look is
    // the template's and the game's random numbers are left alone.
    particles_.clear();
    for (qv::Transform* c : transform().children()) {
        qv::Vec3 p = c->localPosition();
        float len = glm::length(p);
        Particle part;
        part.direction = len > 1e-5f ? p / len : qv::Vec3(0, 1, 0);
        part.startScale = c->localScale().x;
        particles_.push_back(part);
    }
}

void ParticleBurst::update() {
    elapsed_ += world().time().deltaTime;
    float t = duration > 0.0f ? std::min(elapsed_ / duration, 1.0f) : 1.0f;
    // Fast at first, slowing down: the dust is thrown, then hangs.
    float out = 1.0f - (1.0f - t) * (1.0f - t);
    const auto& children = transform().children();
    for (size_t i = 0; i < children.size() && i < particles_.size(); ++i) {
        qv::Transform* c = children[i];
        const Particle& p = particles_[i];
        c->setLocalPosition(p.direction * (0.05f + spread * out) + qv::Vec3(0, 0.2f * out, 0));
        c->setLocalScale(qv::Vec3(p.startScale * (1.0f + (growth - 1.0f) * out)));
        if (auto* r = c->gameObject().getComponent<qv::MeshRenderer>())
            r->material.baseColor.a = 0.8f * (1.0f - t);
    }
    if (t >= 1.0f) gameObject().destroy();
}
