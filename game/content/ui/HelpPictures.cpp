#include "game/content/ui/HelpPictures.h"

#include "engine/math/Math.h"
#include "game/content/ui/UiLook.h"

#include <algorithm>
#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h

namespace {

constexpr int kSize = 128;

using qv::Vec2;

// Signed distances (negative inside), in pixels.
float circle(Vec2 p, Vec2 c, float r) {
    return glm::length(p - c) - r;
}

float capsule(Vec2 p, Vec2 a, Vec2 b, float r) {
    Vec2 pa = p - a, ba = b - a;
    float h = std::clamp(glm::dot(pa, ba) / glm::dot(ba, ba), 0.0f, 1.0f);
    return glm::length(pa - ba * h) - r;
}

// Good enough near the edges, which is all the anti-aliasing needs.
float triangle(Vec2 p, Vec2 a, Vec2 b, Vec2 c) {
    auto edge = [&](Vec2 u, Vec2 v) {
        Vec2 d = glm::normalize(v - u);
        Vec2 n(d.y, -d.x);
        return glm::dot(p - u, n);
    };
    // Outward normals for a clockwise triangle in image coordinates (y down).
    float s = (b.x - a.x) * (c.y - a.y) - (b.y - a.y) * (c.x - a.x) < 0 ? -1.0f : 1.0f;
    return std::max({edge(a, b) * s, edge(b, c) * s, edge(c, a) * s});
}

// One pixel of `paint`: colour `c` blended over by how much of it is inside.
template <class F> void paintPixel(qv::Image& img, qv::Color c, int x, int y, F& dist) {
    Vec2 p(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f);
    float cover = std::clamp(0.5f - dist(p), 0.0f, 1.0f) * c.a;
    if (cover <= 0.0f) return;
    qv::Color under = img.pixel(x, y);
    float a = cover + under.a * (1.0f - cover);
    auto mix = [&](float top, float bottom) {
        return a > 0.0f ? (top * cover + bottom * under.a * (1.0f - cover)) / a : 0.0f;
    };
    img.setPixel(x, y, qv::Color{mix(c.r, under.r), mix(c.g, under.g), mix(c.b, under.b), a});
}

// Paints colour `c` wherever the distance function is inside, blending over.
//
// Every distance above changes by at most about a pixel per pixel moved, so a
// tile whose centre lies farther out than twice its half diagonal (plus the
// half pixel of the edge's blend) has no pixel inside: it is passed over.
template <class F> void paint(qv::Image& img, qv::Color c, F dist) {
    constexpr int kTile = 8;
    const float reach = 0.5f + 2.0f * 0.5f * static_cast<float>(kTile) * 1.4142136f;
    for (int ty = 0; ty < img.height(); ty += kTile)
        for (int tx = 0; tx < img.width(); tx += kTile) {
            Vec2 centre(static_cast<float>(tx) + 0.5f * kTile,
                        static_cast<float>(ty) + 0.5f * kTile);
            if (dist(centre) > reach) continue;
            const int y1 = std::min(ty + kTile, img.height()),
                      x1 = std::min(tx + kTile, img.width());
            for (int y = ty; y < y1; ++y)
                for (int x = tx; x < x1; ++x)
                    paintPixel(img, c, x, y, dist);
        }
}

std::shared_ptr<qv::Image> badge() {
    auto img = std::make_shared<qv::Image>(kSize, kSize);
    const Vec2 mid(kSize * 0.5f, kSize * 0.5f);
    paint(*img, qv::Color{0.14f, 0.34f, 0.56f, 1}, [&](Vec2 p) { return circle(p, mid, 62); });
    paint(*img, qv::Color{0.3f, 0.6f, 0.86f, 0.35f},
          [&](Vec2 p) { return std::fabs(circle(p, mid, 59)) - 1.5f; });
    return img;
}

// A cable sagging across the badge.
void cable(qv::Image& img, float y) {
    paint(img, qv::Color{0.08f, 0.12f, 0.18f, 1}, [&](Vec2 p) {
        float sag = y + 6.0f * std::sin(3.14159265f * std::clamp(p.x / kSize, 0.0f, 1.0f));
        return std::fabs(p.y - sag) - 2.2f;
    });
}

} // namespace

std::shared_ptr<qv::Image> HelpPictures::flick() {
    auto img = badge();
    const Vec2 mid(kSize * 0.5f, kSize * 0.5f);
    const qv::Color arrow = UiLook::kCream;
    for (int i = 0; i < 8; ++i) {
        float a = static_cast<float>(i) * 3.14159265f / 4.0f;
        Vec2 d(std::sin(a), -std::cos(a));
        Vec2 from = mid + d * 22.0f, tip = mid + d * 50.0f;
        Vec2 side(-d.y, d.x);
        paint(*img, arrow, [&](Vec2 p) { return capsule(p, from, tip - d * 6.0f, 3.0f); });
        paint(*img, arrow, [&](Vec2 p) {
            return triangle(p, tip, tip - d * 12.0f + side * 7.0f, tip - d * 12.0f - side * 7.0f);
        });
    }
    paint(*img, UiLook::kSun, [&](Vec2 p) { return circle(p, mid, 13); });
    return img;
}

std::shared_ptr<qv::Image> HelpPictures::walker() {
    auto img = badge();
    cable(*img, 92);
    const qv::Color body = UiLook::kSun;
    paint(*img, body, [](Vec2 p) { return circle(p, Vec2(62, 30), 11); });
    paint(*img, body, [](Vec2 p) { return capsule(p, Vec2(62, 45), Vec2(63, 68), 7); });
    paint(*img, body, [](Vec2 p) {
        return std::min(capsule(p, Vec2(62, 50), Vec2(46, 62), 4),
                        capsule(p, Vec2(63, 50), Vec2(80, 58), 4));
    });
    paint(*img, body, [](Vec2 p) {
        return std::min(capsule(p, Vec2(62, 68), Vec2(52, 95), 4.5f),
                        capsule(p, Vec2(64, 68), Vec2(75, 95), 4.5f));
    });
    return img;
}

std::shared_ptr<qv::Image> HelpPictures::pulse() {
    auto img = badge();
    cable(*img, 88);
    const Vec2 spark(64, 62);
    for (int ring = 3; ring >= 1; --ring) {
        float r = 14.0f + 9.0f * static_cast<float>(ring);
        paint(*img, qv::Color{1.0f, 0.9f, 0.4f, 0.12f},
              [&](Vec2 p) { return circle(p, spark, r); });
    }
    const Vec2 bolt[] = {{74, 12}, {50, 62}, {70, 60}, {50, 112}};
    for (int i = 0; i < 3; ++i)
        paint(*img, UiLook::kGold, [&](Vec2 p) { return capsule(p, bolt[i], bolt[i + 1], 5.5f); });
    paint(*img, qv::Color{1, 1, 1, 1}, [&](Vec2 p) {
        return std::min({capsule(p, bolt[0], bolt[1], 1.8f), capsule(p, bolt[1], bolt[2], 1.8f),
                         capsule(p, bolt[2], bolt[3], 1.8f)});
    });
    return img;
}

std::shared_ptr<qv::Image> HelpPictures::goal() {
    auto img = badge();
    const qv::Color steel{0.8f, 0.86f, 0.92f, 1};
    // A lattice tower: two legs, bars and braces.
    paint(*img, steel, [](Vec2 p) {
        float d = std::min(capsule(p, Vec2(40, 112), Vec2(58, 40), 3),
                           capsule(p, Vec2(88, 112), Vec2(70, 40), 3));
        d = std::min(d, capsule(p, Vec2(44, 96), Vec2(84, 96), 2.5f));
        d = std::min(d, capsule(p, Vec2(50, 70), Vec2(78, 70), 2.5f));
        d = std::min(d, capsule(p, Vec2(44, 96), Vec2(78, 70), 1.8f));
        d = std::min(d, capsule(p, Vec2(84, 96), Vec2(50, 70), 1.8f));
        return std::min(d, capsule(p, Vec2(34, 52), Vec2(94, 52), 3));
    });
    paint(*img, steel, [](Vec2 p) { return capsule(p, Vec2(64, 44), Vec2(64, 10), 2.2f); });
    paint(*img, UiLook::kSun,
          [](Vec2 p) { return triangle(p, Vec2(65, 10), Vec2(96, 19), Vec2(65, 28)); });
    return img;
}

std::shared_ptr<qv::Image> HelpPictures::padlock() {
    // Drawn at 64 x 76 pixels for a small mark on a locked stage button.
    auto img = std::make_shared<qv::Image>(64, 76);
    const qv::Color metal{0.86f, 0.89f, 0.93f, 1};
    const qv::Color body = UiLook::kCream;
    const qv::Color hole{0.1f, 0.13f, 0.2f, 1};
    // The shackle: the top half of a ring, its legs running down into the body.
    paint(*img, metal, [](Vec2 p) {
        float ring = std::fabs(circle(p, Vec2(32, 28), 16)) - 4.5f;
        if (p.y > 28) ring = std::min(std::fabs(p.x - 16) - 4.5f, std::fabs(p.x - 48) - 4.5f);
        return std::max(ring, std::max(p.y - 44, 8.0f - p.y));
    });
    paint(*img, body, [](Vec2 p) {
        Vec2 q = glm::abs(p - Vec2(32, 54)) - Vec2(26, 18) + Vec2(6);
        return glm::length(glm::max(q, Vec2(0))) + std::min(std::max(q.x, q.y), 0.0f) - 6.0f;
    });
    paint(*img, hole, [](Vec2 p) {
        return std::min(circle(p, Vec2(32, 50), 5), capsule(p, Vec2(32, 52), Vec2(32, 62), 2.5f));
    });
    return img;
}
