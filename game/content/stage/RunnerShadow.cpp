#include "game/content/stage/RunnerShadow.h"

#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/RenderSystem.h"
#include "game/player/PlayerCtrl.h"

#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h

namespace {

// The blob: across the figure with its soft edge, and along the light the
// figure's height laid down by the sun, at most this long.
constexpr float kAcross = 2.2f;
constexpr float kFigureHeight = 1.8f;
constexpr float kLongest = 6.0f;
// The shadow's light, degrees above the horizon: the runner runs 17 to 28
// units above the land, and the camera's picture reaches down to about 40
// degrees below the horizon ahead.
constexpr float kLightHeight = 25.0f;
// Above the land, clear of the fields laid on it.
constexpr float kLift = 0.12f;

} // namespace

float RunnerShadow::landHeight(const std::vector<Mound>& mounds, float x, float z) {
    float h = 0.0f;
    for (const Mound& m : mounds) {
        float u = glm::length(qv::Vec2(x, z) - m.at) / m.radius;
        if (u < 1.0f) h = std::fmax(h, m.height * (0.5f + 0.5f * std::cos(3.1415927f * u)));
    }
    return h;
}

qv::Vec3 RunnerShadow::castOnLand(const std::vector<Mound>& mounds, qv::Vec3 from,
                                  qv::Vec3 sunDirection) {
    qv::Vec3 d = glm::normalize(sunDirection);
    if (d.y > -0.05f) d.y = -0.05f; // a sun on the horizon still casts somewhere
    // Onto flat ground first, then twice more onto the land found there.
    float ground = 0.0f;
    qv::Vec3 at = from;
    for (int i = 0; i < 3; ++i) {
        float t = (from.y - ground) / -d.y;
        at = from + d * std::fmax(0.0f, t);
        ground = landHeight(mounds, at.x, at.z);
    }
    at.y = ground;
    return at;
}

void RunnerShadow::lateUpdate() {
    PlayerCtrl* p = runner ? runner->getComponent<PlayerCtrl>() : nullptr;
    const qv::Camera* camera = world().system<qv::RenderSystem>().mainCamera();
    const bool shown = p && p->playerModel && !p->dropFlg && camera;
    for (qv::Transform* c : transform().children())
        if (c->gameObject().activeSelf() != shown) c->gameObject().setActive(shown);
    if (!shown) return;
    // A light of its own, low and always from behind the camera: the shadow
    // falls ahead of the runner, into the picture, whichever way the row
    // turns and wherever the stage's sun stands.
    const float down = std::sin(kLightHeight * 3.1415927f / 180.0f);
    qv::Vec3 ahead = camera->transform().forward();
    ahead.y = 0.0f;
    if (glm::length(ahead) < 1e-4f) return;
    ahead = glm::normalize(ahead);
    const float level = std::sqrt(1.0f - down * down);
    const qv::Vec3 light = ahead * level - qv::Vec3(0, down, 0);
    qv::Vec3 at = castOnLand(mounds, p->playerModel->transform().position(), light);
    transform().setPosition(at + qv::Vec3(0, kLift, 0));
    transform().lookAt(transform().position() + ahead);
    const float along = kAcross + std::fmin(kLongest, kFigureHeight * level / down);
    transform().setLocalScale(qv::Vec3(kAcross, 1, along));
}
