#include "game/ui/FlickMarks.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "game/flow/Common.h"
#include "game/stage/CableCtrl.h"
#include "game/stage/PowerTowerCtrl.h"
#include "game/stage/StageCtrl.h"

#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h
#include <vector>

namespace {

// The band runs along the landing cable from a little before the landing
// point to this far past it (run distance, units).
constexpr float kBandBack = -0.4f;
constexpr float kBandAhead = 9.0f;
constexpr int kBandPoints = 16;
// Closer to the camera than this, the arrow would fill the picture.
constexpr float kArrowNearest = 3.5f;
// The cross's middle above the head bone (at most), and its size, as shares
// of its distance from the eye.
constexpr float kOverHead = 0.36f;
constexpr float kOverHeadShare = 0.13f;
constexpr float kCrossShare = 0.12f;
// Drawn this far toward the eye, so that it lies over the cable's own line.
constexpr float kTowardEye = 0.05f;

CableCtrl* cableAt(const qv::GameObject* tower, int slot) {
    auto* t = tower ? tower->getComponent<PowerTowerCtrl>() : nullptr;
    if (!t || slot < 0 || slot >= static_cast<int>(t->cables.size())) return nullptr;
    const auto& c = t->cables[static_cast<size_t>(slot)];
    return c ? c->getComponent<CableCtrl>() : nullptr;
}

void setShown(const qv::Ref<qv::GameObject>& g, bool on) {
    if (g && g->activeSelf() != on) g->setActive(on);
}

} // namespace

void FlickMarks::lateUpdate() {
    PlayerCtrl* p = runner ? runner->getComponent<PlayerCtrl>() : nullptr;
    qv::Camera* camera = world().system<qv::RenderSystem>().mainCamera();
    aim_.reset();
    if (!p || !camera) {
        setShown(band, false);
        setShown(arrow, false);
        setShown(cross, false);
        return;
    }
    const qv::Vec3 eye = camera->transform().position();
    const float dt = world().time().deltaTime;
    clock_ += dt;
    if (auto drag = p->flickInProgress()) aim_ = p->flickAim(*drag);
    showAim(*p, eye);
    showCross(*p, eye, dt);
}

void FlickMarks::showAim(PlayerCtrl& p, qv::Vec3 eye) {
    StageCtrl* stage = StageCtrl::current(world());
    CableCtrl* cable = aim_ && stage ? cableAt(aim_->tower, aim_->slot) : nullptr;
    setShown(band, cable != nullptr);
    if (!cable) {
        setShown(arrow, false);
        return;
    }
    // Along the landing cable from the landing point on: a short flick lands
    // beside the camera, out of the picture, but its cable runs on into it.
    if (auto* line = band ? band->getComponent<qv::LineRenderer>() : nullptr) {
        const float from = stage->calcCablePercent2Distance(aim_->tower, aim_->slot, aim_->percent);
        const qv::GameObject* tower = aim_->tower;
        std::vector<qv::Vec3> points;
        points.reserve(kBandPoints);
        for (int i = 0; i < kBandPoints; ++i) {
            float d = from + kBandBack +
                      (kBandAhead - kBandBack) * static_cast<float>(i) /
                          static_cast<float>(kBandPoints - 1);
            auto at = stage->calcCableDistance2Percent(aim_->slot, d, tower);
            CableCtrl* c = cableAt(at.tower, aim_->slot);
            if (!c || at.mirrored) break;
            tower = at.tower;
            qv::Vec3 q = c->calcCablePos(std::fmax(0.0f, std::fmin(1.0f, at.percent)));
            qv::Vec3 toEye = eye - q;
            float len = glm::length(toEye);
            points.push_back(len > 1e-4f ? q + toEye * (kTowardEye / len) : q);
        }
        line->setPositions(std::move(points));
    }
    // The arrow only where it is not in the camera's face.
    const bool near = glm::length(aim_->point - eye) < kArrowNearest;
    setShown(arrow, !near && p.playerModel);
    if (arrow && !near) {
        float bob = 0.06f * std::sin(clock_ * 9.0f);
        arrow->transform().setPosition(aim_->point + qv::Vec3(0, 0.45f + bob, 0));
    }
}

void FlickMarks::showCross(PlayerCtrl& p, qv::Vec3 eye, float dt) {
    if (p.blockedFlicks() != blocksSeen_) {
        blocksSeen_ = p.blockedFlicks();
        crossAge_ = 0.0f;
    } else if (crossAge_ >= 0.0f) {
        crossAge_ += dt;
        if (crossAge_ > kCrossSeconds) crossAge_ = -1.0f;
    }
    setShown(cross, crossAge_ >= 0.0f);
    if (crossAge_ < 0.0f || !cross) return;
    // Just over the head of the figure as it is drawn (in a jump the model
    // flies ahead of the runner's own place).
    if (p.playerModel.get() != model_.get()) {
        model_ = p.playerModel;
        head_ = model_ ? qv::Ref<qv::GameObject>(Common::FindDeep(*model_, "Head_M")) : nullptr;
    }
    qv::Vec3 head = head_ ? head_->transform().position() : p.transform().position();
    // The same size on the screen however near the camera rides: a share of
    // the distance from the eye, over the head by another.
    const float away = glm::length(head - eye);
    head.y += std::fmin(kOverHead, kOverHeadShare * away);
    const float size = std::fmin(1.5f, kCrossShare * away);
    float t = crossAge_ / kCrossSeconds;
    qv::Vec3 toEye = eye - head;
    toEye.y = 0.0f;
    qv::Vec3 side = glm::length(toEye) > 1e-4f
                        ? glm::normalize(glm::cross(qv::Vec3(0, 1, 0), toEye))
                        : qv::Vec3(1, 0, 0);
    // Pops in past its size, shakes sideways as the clock's nudge does, fades at the end.
    float pop =
        t < 0.15f ? 0.5f + 0.7f * t / 0.15f : 1.2f - 0.2f * std::fmin(1.0f, (t - 0.15f) / 0.15f);
    float shake = 0.25f * size * std::sin(t * 6.2831853f * 5.0f) * (1.0f - t);
    cross->transform().setPosition(head + side * shake);
    cross->transform().lookAt(head + side * shake - toEye);
    cross->transform().setLocalScale(qv::Vec3(pop * size));
    if (auto* r = cross->getComponent<qv::MeshRenderer>())
        r->material.baseColor.a = t < 0.6f ? 1.0f : 1.0f - (t - 0.6f) / 0.4f;
}
