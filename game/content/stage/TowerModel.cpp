#include "game/content/stage/TowerModel.h"

#include <algorithm>
#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h
#include <utility>
#include <vector>

namespace {

// The length the insulator string hangs below its arm.
constexpr float kInsulator = 1.2f;
constexpr float kBeam = 0.09f; // thickness of the steel members

// A three-sided prism along +Y, unit long and about as heavy as a unit box,
// open at its ends (they always meet other members).
const qv::Mesh& prism() {
    static const qv::Mesh m = [] {
        std::vector<qv::Vec3> p;
        for (float y : {-0.5f, 0.5f})
            for (int i = 0; i < 3; ++i) {
                float a = 6.2831855f * static_cast<float>(i) / 3.0f;
                p.emplace_back(0.6f * std::sin(a), y, 0.6f * std::cos(a));
            }
        std::vector<uint32_t> t;
        for (uint32_t i = 0; i < 3; ++i) {
            uint32_t j = (i + 1) % 3;
            // Wound so that cross(b - a, c - a) points away from the axis.
            t.insert(t.end(), {i, j, j + 3, i, j + 3, i + 3});
        }
        return qv::Mesh::fromData(p, t);
    }();
    return m;
}

// A member of `thickness` from a to b: a box, or in the lighter detail levels
// a prism.
void beam(qv::Mesh& m, qv::Vec3 a, qv::Vec3 b, float thickness,
          TowerDetail detail = TowerDetail::Full) {
    qv::Vec3 d = b - a;
    float len = glm::length(d);
    if (len < 1e-4f) return;
    qv::Vec3 dir = d / len;
    qv::Vec3 y(0, 1, 0);
    qv::Quat q = qv::math::identity();
    float c = glm::dot(y, dir);
    if (c < -0.9999f)
        q = qv::math::angleAxis(180.0f, qv::Vec3(1, 0, 0));
    else if (c < 0.9999f)
        q = qv::math::angleAxis(std::acos(c) * qv::kRad2Deg, glm::cross(y, dir));
    qv::Mat4 t = glm::mat4_cast(q);
    t[0] *= thickness;
    t[1] *= len;
    t[2] *= thickness;
    t[3] = qv::Vec4((a + b) * 0.5f, 1.0f);
    if (detail == TowerDetail::Full)
        m.append(qv::Mesh::box(), t);
    else
        m.append(prism(), t);
}

struct Profile {
    float baseY, waistY, headY, topY;
    float baseW, waistW, headW;
    // Half width of the leg square at height y.
    float at(float y) const {
        if (y <= waistY) return baseW + (waistW - baseW) * (y - baseY) / (waistY - baseY);
        if (y <= headY) return waistW + (headW - waistW) * (y - waistY) / (headY - waistY);
        return headW;
    }
};

Profile profileOf(const StageData::Anchor (&anchors)[6], float baseHeight) {
    float top = 0, low = 1e9f;
    for (const auto& a : anchors) {
        top = std::max(top, a.y);
        low = std::min(low, a.y);
    }
    Profile p;
    p.baseY = -baseHeight;
    p.waistY = low + kInsulator - 1.5f;
    p.headY = top + kInsulator + 0.6f;
    p.topY = p.headY + 2.2f;
    p.baseW = 2.6f + 0.08f * (p.waistY - p.baseY);
    p.waistW = 0.9f;
    p.headW = 0.7f;
    return p;
}

// One square ring of members at height y, and the legs and X braces down to y0.
// The bare level leaves the braces out: from that far they are under a pixel.
void panel(qv::Mesh& m, const Profile& p, float y0, float y1, TowerDetail detail) {
    float w0 = p.at(y0), w1 = p.at(y1);
    qv::Vec3 lo[4] = {{w0, y0, w0}, {-w0, y0, w0}, {-w0, y0, -w0}, {w0, y0, -w0}};
    qv::Vec3 hi[4] = {{w1, y1, w1}, {-w1, y1, w1}, {-w1, y1, -w1}, {w1, y1, -w1}};
    for (int i = 0; i < 4; ++i) {
        int j = (i + 1) % 4;
        beam(m, lo[i], hi[i], kBeam * 1.6f, detail); // leg
        beam(m, hi[i], hi[j], kBeam, detail);        // ring
        if (detail == TowerDetail::Bare) continue;
        beam(m, lo[i], hi[j], kBeam * 0.7f, detail); // braces
        beam(m, lo[j], hi[i], kBeam * 0.7f, detail);
    }
}

// The tower in parts: the body in sections about four units tall, each
// panel of the head, the peak and each cross arm.
std::vector<qv::Mesh> buildTowerParts(const StageData::Anchor (&anchors)[6], float baseHeight,
                                      TowerDetail detail) {
    std::vector<qv::Mesh> parts(1);
    Profile p = profileOf(anchors, baseHeight);
    // The body below the arms, in panels about as tall as they are wide.
    float y = p.baseY, sectionFrom = p.baseY;
    while (y < p.waistY - 0.01f) {
        float h = std::max(1.6f, 1.3f * p.at(y));
        float next = std::min(p.waistY, y + h);
        if (p.waistY - next < 0.8f) next = p.waistY;
        if (y - sectionFrom >= 4.0f) {
            parts.emplace_back();
            sectionFrom = y;
        }
        panel(parts.back(), p, y, next, detail);
        y = next;
    }
    // The head that carries the arms.
    int headPanels = std::max(2, static_cast<int>(std::round((p.headY - p.waistY) / 1.6f)));
    for (int i = 0; i < headPanels; ++i)
        panel(parts.emplace_back(), p, p.waistY + (p.headY - p.waistY) * i / headPanels,
              p.waistY + (p.headY - p.waistY) * (i + 1) / headPanels, detail);
    // The peak.
    qv::Mesh& peak = parts.emplace_back();
    qv::Vec3 tip(0, p.topY, 0);
    float w = p.headW;
    qv::Vec3 c[4] = {{w, p.headY, w}, {-w, p.headY, w}, {-w, p.headY, -w}, {w, p.headY, -w}};
    for (int i = 0; i < 4; ++i) {
        beam(peak, c[i], tip, kBeam * 1.3f, detail);
        beam(peak, c[i], c[(i + 1) % 4], kBeam, detail);
    }
    // A cross arm for every anchor: two chords from the tower face out to a
    // point above the anchor, braced.
    for (const auto& a : anchors) {
        qv::Mesh& m = parts.emplace_back();
        float armY = a.y + kInsulator;
        float side = a.x > 0 ? 1.0f : -1.0f;
        float face = p.at(armY);
        qv::Vec3 tipTop(a.x, armY + 0.05f, 0);
        qv::Vec3 rootFrontLow(side * face, armY - 0.35f, face);
        qv::Vec3 rootBackLow(side * face, armY - 0.35f, -face);
        qv::Vec3 rootFrontHigh(side * face, armY + 0.45f, face);
        qv::Vec3 rootBackHigh(side * face, armY + 0.45f, -face);
        beam(m, rootFrontLow, tipTop, kBeam, detail);
        beam(m, rootBackLow, tipTop, kBeam, detail);
        beam(m, rootFrontHigh, tipTop, kBeam, detail);
        beam(m, rootBackHigh, tipTop, kBeam, detail);
        if (detail == TowerDetail::Bare) continue;
        qv::Vec3 mid = (rootFrontLow + rootBackLow) * 0.5f * 0.5f + tipTop * 0.5f;
        beam(m, rootFrontHigh, mid, kBeam * 0.6f, detail);
        beam(m, rootBackHigh, mid, kBeam * 0.6f, detail);
    }
    return parts;
}

qv::Mesh buildTower(const StageData::Anchor (&anchors)[6], float baseHeight, TowerDetail detail) {
    qv::Mesh m;
    for (const qv::Mesh& part : buildTowerParts(anchors, baseHeight, detail))
        m.append(part);
    return m.flatShaded();
}

// Near, a rod through five discs; further, coarser discs; far, the rod
// through one stick as thick as the discs' average.
qv::Mesh buildInsulators(const StageData::Anchor (&anchors)[6], TowerDetail detail) {
    qv::Mesh m;
    for (const auto& a : anchors) {
        qv::Vec3 foot(a.x, a.y, 0);
        beam(m, foot, foot + qv::Vec3(0, kInsulator, 0), 0.05f, detail);
        if (detail == TowerDetail::Bare) {
            beam(m, foot + qv::Vec3(0, 0.17f, 0), foot + qv::Vec3(0, 1.03f, 0), 0.16f, detail);
            continue;
        }
        const qv::Mesh disc =
            qv::Mesh::cylinder(0.14f, 0.06f, detail == TowerDetail::Full ? 10 : 5);
        for (int i = 0; i < 5; ++i) {
            qv::Mat4 t(1.0f);
            t[3] = qv::Vec4(foot + qv::Vec3(0, 0.2f + 0.2f * static_cast<float>(i), 0), 1.0f);
            m.append(disc, t);
        }
    }
    return m.flatShaded();
}

} // namespace

std::shared_ptr<const qv::Mesh> towerMesh(const StageData::Anchor (&anchors)[6], float baseHeight,
                                          TowerDetail detail) {
    return std::make_shared<const qv::Mesh>(buildTower(anchors, baseHeight, detail));
}

std::vector<std::shared_ptr<const qv::Mesh>> towerParts(const StageData::Anchor (&anchors)[6],
                                                        float baseHeight) {
    std::vector<std::shared_ptr<const qv::Mesh>> out;
    for (const qv::Mesh& part : buildTowerParts(anchors, baseHeight, TowerDetail::Full))
        out.push_back(std::make_shared<const qv::Mesh>(part.flatShaded()));
    return out;
}

std::shared_ptr<const qv::Mesh> insulatorMesh(const StageData::Anchor (&anchors)[6],
                                              TowerDetail detail) {
    return std::make_shared<const qv::Mesh>(buildInsulators(anchors, detail));
}
