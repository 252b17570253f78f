// How the hazards read in the real game, measured through the game's camera
// at 540x960: a walking figure or a pulse on the runner's own cable, 6 to 8
// units ahead (about 1.2 s at run speed), is in the picture and its ring
// round the cable is big enough to see; the ring stands across its cable;
// and the cable decorations look like no hazard.
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/characters/EnemyCtrl.h"
#include "game/characters/EnemyVoltCtrl.h"
#include "game/flow/MainCtrl.h"
#include "game/player/PlayerCtrl.h"
#include "game/stage/CableCtrl.h"
#include "game/stage/CablePartCtrl.h"
#include "game/stage/PowerTowerCtrl.h"
#include "game/stage/StageCtrl.h"
#include "support/HeadlessGame.h"

#include <fmt/format.h>
#include <gtest/gtest.h>

namespace {

using test_support::HeadlessGame;
constexpr float kDt = HeadlessGame::kDt;
constexpr float kW = 540, kH = 960;

// Looks through direct children and returns the first match even if it is switched off, so the
// caller has to test for visibility itself. Null means the hazard has no such child.
qv::GameObject* ringOf(qv::GameObject& hazard) {
    for (qv::Transform* c : hazard.transform().children())
        if (c->gameObject().name() == "CableRing") return &c->gameObject();
    return nullptr;
}

// The cable's direction at a tower's span, level.
qv::Vec3 spanDirection(const qv::Ref<qv::GameObject>& tower) {
    // With no tower, or at a tower with no next one, the result is the zero vector. Its dot
    // product with anything is 0, so a hazard there counts as askew instead of being skipped.
    auto* t = tower ? tower->getComponent<PowerTowerCtrl>() : nullptr;
    if (!t || !t->nextPowerTower) return qv::Vec3(0);
    qv::Vec3 d = t->nextPowerTower->transform().position() - tower->transform().position();
    d.y = 0;
    return glm::normalize(d);
}

} // namespace

// Failures are tallied over the whole run and checked after it, so the printed line gives the full
// counts even when a check fails.
TEST(HazardLooks, AHazardAheadOnTheRunnersCableIsInThePictureWithItsRingAcrossItsCable) {
    for (int stage = 1; stage <= 3; ++stage) {
        SCOPED_TRACE(fmt::format("stage {}", stage));
        HeadlessGame g(stage);
        MainCtrl* main = MainCtrl::Instance(g.world);
        ASSERT_NE(main, nullptr);
        qv::Camera* camera = main->mainCamera->getComponent<qv::Camera>();
        int seen = 0, outOfPicture = 0, outOfPlain = 0, tooSmall = 0, askew = 0;
        // Up to 45 s of game time, cut short when the goal is reached.
        for (int frame = 0; frame < static_cast<int>(45.0f / kDt) && !main->goalFlg; ++frame) {
            g.world.tick(kDt);
            StageCtrl* st = StageCtrl::current(g.world);
            PlayerCtrl* p = st && st->player ? st->player->getComponent<PlayerCtrl>() : nullptr;
            // Slots and distances are compared only while play is on and the runner is neither
            // dropping nor jumping.
            if (!p || !main->inGameFlg || p->dropFlg || p->jumpFlg || !p->playerModel) continue;
            qv::CameraView view = camera->view(kW / kH);
            // The same camera through a plain 60-degree lens, for comparison.
            const qv::Transform& eye = main->mainCamera->transform();
            // Position, rotation, clip planes and aspect match the game's view, so a difference in
            // the counts comes from the lens. This count is printed and never checked.
            qv::CameraView plain = qv::CameraView::make(eye.position(), eye.rotation(), 60.0f,
                                                        camera->nearClip, camera->farClip, kW / kH);
            // ASSERT_NE needs a function returning void, which this lambda is. A missing ring
            // fails the test but leaves just this call; the run goes on.
            auto check = [&](qv::GameObject& hazard, int slot, float distance,
                             const qv::Ref<qv::GameObject>& tower, float ringRadius) {
                float ahead = distance - p->posDistance;
                // With the runner at 40, a hazard at 47 is 7 ahead and is measured; one at 49 is 9
                // ahead and is passed over.
                if (slot != p->moveActiveCableIndex || ahead < 6.0f || ahead > 8.0f) return;
                qv::GameObject* ring = ringOf(hazard);
                ASSERT_NE(ring, nullptr);
                // A hidden ring is not counted as seen, so if all of them stayed hidden the check
                // on seen below would fail.
                if (!ring->activeInHierarchy()) return;
                ++seen;
                qv::Vec3 at = ring->transform().position();
                qv::Vec3 s = view.worldToScreen(at, kW, kH);
                auto outside = [](qv::Vec3 s) {
                    // A depth outside 0 to 1 is beyond the clip planes. Only the ring's centre is
                    // tested, so its edge may still be cut off.
                    return s.z <= 0 || s.z >= 1 || s.x < 0 || s.x > kW || s.y < 0 || s.y > kH;
                };
                if (outside(plain.worldToScreen(at, kW, kH))) ++outOfPlain;
                if (outside(s)) ++outOfPicture;
                // The ring's size on screen: its radius seen across the view.
                qv::Vec3 side = glm::normalize(glm::cross(view.forward(), qv::Vec3(0, 1, 0)));
                // The sideways step is at right angles to the view direction, so both points have
                // the same depth and the length is purely pixels. The limit of 6 is a radius,
                // about 12 pixels across.
                float px = glm::length(view.worldToScreen(at + side * ringRadius, kW, kH) - s);
                if (px < 6.0f) ++tooSmall;
                qv::Vec3 along = spanDirection(tower);
                // The sign is dropped because a ring may face either way along the cable; 0.9
                // allows a tilt of about 25 degrees.
                if (std::abs(glm::dot(ring->transform().forward(), along)) < 0.9f) ++askew;
            };
            // The radii passed here and for the pulses are literals, not read from the rings, so a
            // change of ring size must be repeated here.
            for (auto& e : st->enemys)
                if (auto* c = e ? e->getComponent<EnemyCtrl>() : nullptr)
                    check(*e, c->moveActiveCableIndex, c->posDistance, c->currentPowerTower, 0.13f);
            for (auto& v : st->enemyVolts)
                if (auto* c = v ? v->getComponent<EnemyVoltCtrl>() : nullptr)
                    check(*v, c->moveActiveCableIndex, c->posDistance, c->currentPowerTower, 0.2f);
        }
        fmt::print("stage {}: {} frames with a hazard 6-8 units ahead on the runner's cable; out "
                   "of the picture {} (plain lens {}), ring under 6 px {}, ring askew {}\n",
                   stage, seen, outOfPicture, outOfPlain, tooSmall, askew);
        // Without this, a run that met no hazard would pass with zeros. A hazard adds one per
        // frame, so two in the same frame add two.
        EXPECT_GT(seen, 0) << "no hazard came up ahead: the case is not tried";
        EXPECT_EQ(outOfPicture, 0);
        EXPECT_EQ(tooSmall, 0);
        EXPECT_EQ(askew, 0);
    }
}

TEST(HazardLooks, CableDecorationsGlowInNoHazardsColours) {
    HeadlessGame g(1);
    MainCtrl* main = MainCtrl::Instance(g.world);
    // Waits at most 600 steps for play to start.
    for (int i = 0; i < 600 && !main->inGameFlg; ++i)
        g.world.tick(kDt);
    ASSERT_TRUE(main->inGameFlg);
    int decorations = 0;
    for (CablePartCtrl* part : g.world.findObjectsOfType<CablePartCtrl>())
        for (auto& effect : part->cablePartEffect) {
            if (!effect) continue;
            for (qv::MeshRenderer* m :
                 effect->getComponentsInChildren<qv::MeshRenderer>(/*includeInactive=*/true)) {
                // Inactive renderers are included, so a decoration switched off at this moment is
                // checked too.
                ++decorations;
                const qv::Material& mat = m->material;
                EXPECT_FALSE(mat.unlit) << effect->name() << ": lit like the scenery";
                EXPECT_EQ(mat.emission, (qv::Color{0, 0, 0, 1})) << effect->name();
                EXPECT_EQ(mat.hiddenColor.a, 0.0f) << effect->name();
                // Not a ball: a sphere is the pulse's shape.
                qv::Vec3 size = m->mesh()->boundsMax() - m->mesh()->boundsMin();
                // Uses the mesh's own bounds, so stretching a ball by its transform would not get
                // it through. A 1 x 1 x 1 mesh fails (1 is not over 1.5), while 1 x 1 x 2 passes.
                EXPECT_GT(std::max({size.x, size.y, size.z}),
                          1.5f * std::min({size.x, size.y, size.z}))
                    << effect->name();
            }
        }
    // Guards against passing because no decoration was found.
    EXPECT_GT(decorations, 0);
}
