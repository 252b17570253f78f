// What the player sees of the runner and the way ahead, measured by
// projecting the real game's camera at three screen shapes: over a run of 60
// jumps on every stage, the runner's root bone never leaves the picture, and
// the point three units ahead on the runner's cable is not covered by the
// runner's own body in at least nine of ten running frames.
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"
#include "game/flow/MainCtrl.h"
#include "game/player/PlayerCtrl.h"
#include "game/stage/CableCtrl.h"
#include "game/stage/PowerTowerCtrl.h"
#include "game/stage/StageCtrl.h"
#include "support/HeadlessGame.h"

#include <array>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <vector>

namespace {

using test_support::HeadlessGame;
constexpr float kDt = HeadlessGame::kDt;

struct Screen {
    const char* name;
    float w, h;
};
constexpr std::array<Screen, 3> kScreens{
    {{"540x960", 540, 960}, {"1080x2400", 1080, 2400}, {"960x540", 960, 540}}};

// Whether the runner's body hides world point `p` from the camera: the
// segment from the eye to `p` passes through one of its triangles where the
// renderer draws it (its view fade keeps at least half of the pixels there).
bool bodyHides(qv::GameObject& model, const qv::CameraView& view, qv::Vec3 p) {
    const qv::Vec3 eye = view.position;
    const qv::Vec3 dir = p - eye;
    for (qv::MeshRenderer* m : model.getComponentsInChildren<qv::MeshRenderer>()) {
        if (!m->enabled() || !m->mesh()) continue;
        // The see-through effects around the runner hide nothing.
        if (m->material.isBlended()) continue;
        const qv::Mat4 toWorld = m->transform().localToWorldMatrix();
        const std::vector<qv::Vec3>& local = m->mesh()->positions();
        std::vector<qv::Vec3> w(local.size());
        for (size_t i = 0; i < local.size(); ++i)
            w[i] = qv::Vec3(toWorld * qv::Vec4(local[i], 1.0f));
        const std::vector<uint32_t>& t = m->mesh()->triangles();
        for (size_t i = 0; i + 2 < t.size(); i += 3) {
            // Moller-Trumbore: where the sight segment meets the triangle.
            const qv::Vec3 a = w[t[i]], e1 = w[t[i + 1]] - a, e2 = w[t[i + 2]] - a;
            const qv::Vec3 q = glm::cross(dir, e2);
            const float det = glm::dot(e1, q);
            if (std::abs(det) < 1e-9f) continue;
            const qv::Vec3 s = eye - a;
            const float u = glm::dot(s, q) / det;
            if (u < 0 || u > 1) continue;
            const qv::Vec3 r = glm::cross(s, e1);
            const float v = glm::dot(dir, r) / det;
            if (v < 0 || u + v > 1) continue;
            const float along = glm::dot(e2, r) / det;
            if (along <= 0 || along >= 1) continue;
            const qv::Vec3 hit = eye + dir * along;
            if (m->material.viewFade.opacity(hit, eye, view.focus, view.ahead) >= 0.5f) return true;
        }
    }
    return false;
}

bool inPicture(qv::Vec3 s, const Screen& screen) {
    return s.z > 0 && s.z < 1 && s.x >= 0 && s.x <= screen.w && s.y >= 0 && s.y <= screen.h;
}

// What one lens showed over the scenario.
struct Sight {
    std::array<int, 3> rootOut{};   // jump frames with the root outside the picture, by screen
    std::array<int, 3> jumpsLost{}; // jumps in which it left the picture at least once
    int aheadHidden = 0;            // running frames with the point ahead hidden
};

struct Scenario {
    int jumps = 0;
    int jumpFrames = 0;
    int runFrames = 0;
    Sight lens;  // the game's camera
    Sight plain; // a plain 60-degree lens on the same camera, without the runner's window
};

const std::array<qv::Vec2, 8> kDirections{
    {{0, 1}, {0.7f, 0.7f}, {1, 0}, {0.7f, -0.7f}, {0, -1}, {-0.7f, -0.7f}, {-1, 0}, {-0.7f, 0.7f}}};
const std::array<float, 3> kLengths{10, 22, 38}; // short, medium and long flicks

// Plays `stage` (again from the start after each goal) with a flick 0.4 s
// after every landing (1.4 s after a fresh runner appears), through the eight directions at three
// lengths, until 60 jumps have been made; measures every frame through both
// lenses at each screen shape.
Scenario playSixtyJumps(int stage) {
    Scenario out;
    int flicks = 0;
    for (int attempt = 0; attempt < 4 && out.jumps < 60; ++attempt) {
        HeadlessGame g(stage);
        MainCtrl* main = MainCtrl::Instance(g.world);
        EXPECT_NE(main, nullptr);
        if (!main) return out;
        qv::Camera* camera = main->mainCamera->getComponent<qv::Camera>();
        float waited = 0;
        bool wasJumping = false;
        const qv::GameObject* model = nullptr;
        std::array<bool, 3> lost{}, lostPlain{};
        for (int frame = 0; frame < static_cast<int>(150.0f / kDt) && out.jumps < 60; ++frame) {
            g.world.tick(kDt);
            if (main->goalFlg) break;
            StageCtrl* st = StageCtrl::current(g.world);
            PlayerCtrl* p = st && st->player ? st->player->getComponent<PlayerCtrl>() : nullptr;
            if (!p || !main->inGameFlg || !p->playerModel || !p->human_root_m) continue;
            // A fresh runner after a fall: the camera climbs back from where
            // the fallen one lies; the player waits for it.
            if (p->playerModel.get() != model) waited = -1.0f;
            model = p->playerModel.get();
            if (p->jumpFlg && !wasJumping) {
                ++out.jumps;
                lost = {};
                lostPlain = {};
            }
            if (!p->jumpFlg && wasJumping) {
                waited = 0;
                for (size_t k = 0; k < kScreens.size(); ++k) {
                    out.lens.jumpsLost[k] += lost[k] ? 1 : 0;
                    out.plain.jumpsLost[k] += lostPlain[k] ? 1 : 0;
                }
            }
            wasJumping = p->jumpFlg;

            const qv::Vec3 root = p->human_root_m->transform().position();
            const qv::Transform& eye = main->mainCamera->transform();
            if (p->jumpFlg) {
                ++out.jumpFrames;
                for (size_t k = 0; k < kScreens.size(); ++k) {
                    const Screen& s = kScreens[k];
                    qv::CameraView view = camera->view(s.w / s.h);
                    qv::CameraView plain =
                        qv::CameraView::make(eye.position(), eye.rotation(), 60.0f,
                                             camera->nearClip, camera->farClip, s.w / s.h);
                    if (!inPicture(view.worldToScreen(root, s.w, s.h), s)) {
                        ++out.lens.rootOut[k];
                        lost[k] = true;
                    }
                    if (!inPicture(plain.worldToScreen(root, s.w, s.h), s)) {
                        ++out.plain.rootOut[k];
                        lostPlain[k] = true;
                    }
                }
            }
            const bool running = !p->jumpFlg && !p->dropFlg;
            if (running) {
                ++out.runFrames;
                // The point three units ahead on the runner's cable, as it hangs now.
                auto at = st->calcCableDistance2Percent(
                    p->moveActiveCableIndex, p->posDistance + 3.0f, p->currentPowerTower.get());
                auto* tower = at.tower ? at.tower->getComponent<PowerTowerCtrl>() : nullptr;
                EXPECT_NE(tower, nullptr);
                if (!tower) return out;
                auto& cable = tower->cables[static_cast<size_t>(p->moveActiveCableIndex)];
                qv::Vec3 ahead = cable->getComponent<CableCtrl>()->calcCablePos(at.percent);
                // Hiding does not depend on the screen's shape, only on the eye.
                qv::CameraView view = camera->view(1.0f);
                if (bodyHides(*p->playerModel, view, ahead)) ++out.lens.aheadHidden;
                view.ahead.reset();
                if (bodyHides(*p->playerModel, view, ahead)) ++out.plain.aheadHidden;
            }

            waited += kDt;
            if (running && !p->voltFlg && waited >= 0.4f) {
                qv::Vec2 d = kDirections[static_cast<size_t>(flicks % 8)] *
                             kLengths[static_cast<size_t>((flicks / 8) % 3)];
                p->jumpToFlick(d, 0.15f);
                ++flicks;
                waited = 0;
            }
        }
    }
    return out;
}

} // namespace

class RunnerInSight : public testing::TestWithParam<int> {};

TEST_P(RunnerInSight, TheRootStaysInThePictureAndTheCableAheadShowsPastTheRunner) {
    const int stage = GetParam();
    Scenario s = playSixtyJumps(stage);
    ASSERT_EQ(s.jumps, 60) << "the scenario made too few jumps";
    fmt::print("stage {}: {} jumps ({} frames), {} running frames; point ahead hidden in {} "
               "(plain lens {})\n",
               stage, s.jumps, s.jumpFrames, s.runFrames, s.lens.aheadHidden, s.plain.aheadHidden);
    for (size_t k = 0; k < kScreens.size(); ++k) {
        SCOPED_TRACE(kScreens[k].name);
        fmt::print("  {:>9}: root out of the picture in {} frames of {} jumps (plain lens: {} "
                   "frames of {} jumps)\n",
                   kScreens[k].name, s.lens.rootOut[k], s.lens.jumpsLost[k], s.plain.rootOut[k],
                   s.plain.jumpsLost[k]);
        EXPECT_EQ(s.lens.rootOut[k], 0);
    }
    EXPECT_LE(s.lens.aheadHidden * 10, s.runFrames);
}

INSTANTIATE_TEST_SUITE_P(EachStage, RunnerInSight, testing::Values(1, 2, 3),
                         [](const testing::TestParamInfo<int>& info) {
                             return "Stage" + std::to_string(info.param);
                         });
