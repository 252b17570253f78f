// A bird on a cable part sits upright, facing along the wire, however the
// part turns, and turns back upright when something else turned it.
#include "game/content/stage/UprightDecoration.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

namespace {

void expectUprightAlong(const qv::Transform& bird, const qv::Transform& part) {
    qv::Vec3 along = part.rotation() * qv::Vec3(0, 1, 0);
    along.y = 0;
    along = glm::normalize(along);
    qv::Vec3 forward = bird.forward(), up = bird.up();
    EXPECT_NEAR(forward.x, along.x, 1e-4f);
    EXPECT_NEAR(forward.y, 0.0f, 1e-4f);
    EXPECT_NEAR(forward.z, along.z, 1e-4f);
    EXPECT_NEAR(up.y, 1.0f, 1e-4f);
}

} // namespace

TEST(UprightDecoration, FollowsThePartsHeadingAndComesBackWhenTurned) {
    qv::World w;
    qv::GameObject& part = w.createObject("part");
    qv::GameObject& bird = part.createChild("bird");
    bird.addComponent<UprightDecoration>();
    // A link lying along +x, rolled about its own axis.
    part.transform().setLocalEulerAngles({30, 0, -90});
    w.tick(1.0f / 60);
    expectUprightAlong(bird.transform(), part.transform());

    struct Step {
        const char* what;
        void (*apply)(qv::Transform& part, qv::Transform& bird);
    } steps[] = {
        {"nothing moved", [](qv::Transform&, qv::Transform&) {}},
        {"the part swung round",
         [](qv::Transform& p, qv::Transform&) {
             p.setLocalEulerAngles({10, 70, -80});
         }},
        {"the bird was turned",
         [](qv::Transform&, qv::Transform& b) {
             b.setLocalEulerAngles({40, 10, 20});
         }},
        {"the part and the bird moved together",
         [](qv::Transform& p, qv::Transform& b) {
             p.setLocalEulerAngles({-20, 200, -100});
             b.setLocalEulerAngles({5, 5, 5});
         }},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        s.apply(part.transform(), bird.transform());
        w.tick(1.0f / 60);
        expectUprightAlong(bird.transform(), part.transform());
    }
}
