/*
 * Builders and a stepper that let a physics test fill a world in a few lines and advance it in
 * fixed frames. Objects belong to the world passed in, so the returned references must not outlive
 * it.
 */
#pragma once
// Small scenes for the physics tests.
#include "engine/core/World.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/PhysicsWorld.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/physics/Rigidbody.h"
#include "engine/physics/SphereCollider.h"

namespace physics_test {

inline constexpr float kStep = 1.0f / 60.0f;

inline void run(qv::World& w, float seconds) {
    // Half a frame is added because the cast cuts towards zero: 0.1 s gives 6.5, so 6 frames, even
    // when the product lands just under 6.
    int frames = static_cast<int>(seconds * 60.0f + 0.5f);
    for (int i = 0; i < frames; ++i)
        w.tick(kStep);
}

inline qv::Rigidbody& box(qv::World& w, const char* name, qv::Vec3 at, qv::Vec3 size = qv::Vec3(1),
                          qv::Transform* parent = nullptr) {
    qv::GameObject& g = w.createObject(name, parent);
    g.transform().setPosition(at);
    g.addComponent<qv::BoxCollider>().setSize(size);
    return g.addComponent<qv::Rigidbody>();
}

inline qv::GameObject& ground(qv::World& w, int layer = 0) {
    qv::GameObject& g = w.createObject("ground");
    g.addComponent<qv::PlaneCollider>().setLayer(layer);
    return g;
}

} // namespace physics_test
