#include "game/ui/TitleLogoLayout.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/math/Functions.h"
#include "engine/render/Camera.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>

TitleLogoLayout::Fit TitleLogoLayout::fit(float width, float height, float verticalFov, qv::Vec3 lo,
                                          qv::Vec3 hi) {
    Fit f;
    width = std::max(width, 1.0f);
    height = std::max(height, 1.0f);
    const float tanV = qv::math::tan(verticalFov * 0.5f * qv::kDeg2Rad);
    f.halfView = qv::Vec2(tanV * width / height, tanV);
    const float u = std::min(width / kReferenceWidth, height / kReferenceHeight);
    const qv::Vec2 size(std::max(hi.x - lo.x, 1e-4f), std::max(hi.y - lo.y, 1e-4f));
    const float shape = size.x / size.y;

    // Two bands to choose from (pixels from the top): under the top bar,
    // across the screen; or beside it, between the bar and its mirror.
    struct Band {
        float top, bottom, room;
    };
    const Band bands[] = {
        {kTopBarBottom * u, kTaglineTop * u, width - 2.0f * kSideMargin * u},
        {kTopMargin * u, kTaglineTop * u, width - 2.0f * kTopBarSide * u},
    };
    float best = -1.0f, centre = 0.0f;
    for (const Band& b : bands) {
        float h = std::min({(b.bottom - b.top) * 0.9f, b.room / shape, kMaxHeight * u});
        if (h > best) {
            best = h;
            centre = (b.top + b.bottom) * 0.5f;
        }
    }
    best = std::max(best, 1.0f);
    // The name `best` pixels tall at kDistance: its height there in world
    // units over the picture's height there.
    const float worldHeight = best / height * 2.0f * kDistance * tanV;
    f.scale = worldHeight / size.y;
    const qv::Vec3 mid = (lo + hi) * 0.5f;
    const float y = kDistance * tanV * (1.0f - 2.0f * centre / height);
    f.position = qv::Vec3(-mid.x * f.scale, y - mid.y * f.scale, kDistance - lo.z * f.scale);
    return f;
}

qv::Camera* TitleLogoLayout::lens() {
    qv::Transform* up = transform().parent();
    return up ? up->gameObject().getComponent<qv::Camera>() : nullptr;
}

TitleLogoLayout::Fit TitleLogoLayout::place() {
    if (!measured_) {
        // The assembled word: every letter sits at its place in the logo's frame.
        bool any = false;
        for (qv::Transform* c : transform().children()) {
            const qv::MeshRenderer* r = c->gameObject().getComponent<qv::MeshRenderer>();
            if (!r || !r->mesh()) continue;
            lo_ = any ? glm::min(lo_, r->mesh()->boundsMin()) : r->mesh()->boundsMin();
            hi_ = any ? glm::max(hi_, r->mesh()->boundsMax()) : r->mesh()->boundsMax();
            any = true;
        }
        measured_ = any;
    }
    const qv::Input& in = world().input();
    const float w = static_cast<float>(in.screenWidth()), h = static_cast<float>(in.screenHeight());
    qv::Camera* camera = lens();
    const float fov = camera ? camera->verticalFieldOfView(w / std::max(h, 1.0f)) : 60.0f;
    Fit f = fit(w, h, fov, lo_, hi_);
    transform().setLocalPosition(f.position);
    transform().setLocalScale(qv::Vec3(f.scale));
    return f;
}

qv::Vec3 TitleLogoLayout::inPicture(qv::Vec3 drawn, qv::Vec2 spread) {
    const Fit f = place();
    const float k = f.scale;
    // The letter's distance from the camera stays; its offset from the axis
    // shrinks, for the whole drawn range alike, until the range's edge is
    // inside the picture's share at that distance.
    const float depth = f.position.z + k * drawn.z;
    auto squeeze = [&](float v, float half, float centre, float range) {
        if (!(range > 0.0f)) return v;
        const float room = std::max(kScatterShare * half * depth - std::abs(centre), 0.0f);
        return v * std::min(1.0f, room / (range * k));
    };
    return qv::Vec3(squeeze(drawn.x, f.halfView.x, f.position.x, spread.x),
                    squeeze(drawn.y, f.halfView.y, f.position.y, spread.y), drawn.z);
}

void TitleLogoLayout::lateUpdate() {
    const Fit f = place();
    for (qv::Transform* c : transform().children()) {
        qv::MeshRenderer* r = c->gameObject().getComponent<qv::MeshRenderer>();
        if (!r) continue;
        const float depth = f.position.z + f.scale * c->localPosition().z;
        const float solid =
            std::clamp((kHazeFrom - depth) / (kHazeFrom - kSolidWithin), 0.0f, 1.0f);
        r->material.baseColor.a = solid;
        r->material.transparent = solid < 1.0f;
        r->setEnabled(solid > 0.0f);
    }
}
