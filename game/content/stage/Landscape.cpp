/*
 * Turns a stage's data into the visible land in three steps that share the stage's lists.
 * scatterDecoration first appends seeded fields, houses and trees; makeLandscapeMeshes then builds
 * the shapes, one roof per house and one mound slot per tower; buildLandscape last creates the
 * objects and pairs them with those shapes by index. Scattering after the meshes are made would
 * leave the added houses without roofs. The far hills depend on no stage: both later steps
 * recompute the same list from a fixed seed, one for the sizes and one for the places.
 */
#include "game/content/stage/Landscape.h"

#include "engine/core/GameObject.h"
#include "engine/core/SmallRandom.h"
#include "engine/physics/PlaneCollider.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/content/stage/PhysicsLayers.h"

#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h
#include <cstdint>
#include <vector>

// The lists run parallel to stage.houses, stage.towers and farHills(), so those must keep their
// order between making the meshes and building the land.
struct LandscapeMeshes {
    std::shared_ptr<const qv::Mesh> ground, field, walls, tree;
    std::shared_ptr<const qv::Mesh> treeThin, treeBare;  // the tree from afar
    std::vector<std::shared_ptr<const qv::Mesh>> roofs;  // by house
    std::vector<std::shared_ptr<const qv::Mesh>> mounds; // by tower (null: none)
    std::vector<std::shared_ptr<const qv::Mesh>> hills;  // the far ring
};

namespace {

using Mesh = qv::Mesh;

qv::Mat4 placeAt(qv::Vec3 p, qv::Vec3 scale = qv::Vec3(1)) {
    return qv::math::translateScale(p, scale);
}

// A gable roof over a house of this width and depth, ridge along z, from y 0 to `height`.
// Meshes are built at their real size: the renderer's normals do not follow a
// stretched model.
Mesh roofMesh(float width, float depth, float height) {
    // The walls reach 0.5 of the width and depth from the centre, so the roof overhangs by a tenth
    // on every side: a house 5 wide has eaves at 3.0 and walls at 2.5.
    float x = 0.6f * width, z = 0.6f * depth;
    std::vector<qv::Vec3> p = {{-x, 0, -z}, {x, 0, -z}, {0, height, -z},
                               {-x, 0, z},  {x, 0, z},  {0, height, z}};
    // Faces wound so that their normals point outward (see Mesh.h).
    std::vector<uint32_t> t = {0, 2, 1, 3, 4, 5, 0, 3, 5, 0, 5, 2, 1, 2, 5, 1, 5, 4};
    return Mesh::fromData(p, t).flatShaded();
}

// The tree at three levels of detail: 0 near, 1 from kTreeThinFrom on
// (coarser trunk and crowns), 2 from kTreeBareFrom on (one crown).
constexpr float kTreeThinFrom = 50.0f;
constexpr float kTreeBareFrom = 120.0f;
// The upper crown tops out at 4.6 + 1.3 = 5.9, so the tree is about 6 units tall; buildLandscape
// divides by that 6 to reach a wanted height.
Mesh treeMesh(int level, const StageLook& look) {
    Mesh m;
    m.append(Mesh::cylinder(0.18f, 2.0f, level == 0 ? 6 : 4), placeAt(qv::Vec3(0, 1.0f, 0)),
             look.trunk);
    m.append(Mesh::sphere(1.0f, level == 0 ? 7 : 5, level == 0 ? 5 : 4),
             placeAt(qv::Vec3(0, 3.2f, 0), qv::Vec3(1.5f, 2.0f, 1.5f)), look.crown);
    if (level < 2)
        m.append(Mesh::sphere(1.0f, level == 0 ? 6 : 5, level == 0 ? 4 : 3),
                 placeAt(qv::Vec3(0.4f, 4.6f, 0.2f), qv::Vec3(1.0f, 1.3f, 1.0f)), look.crownTop);
    return m.flatShaded();
}

// A bell-shaped hill on y = 0: flat at its rim, round at its top.
Mesh moundMesh(float radiusX, float radiusZ, float height) {
    const int segments = 16, rings = 6;
    std::vector<qv::Vec3> p;
    std::vector<uint32_t> t;
    for (int r = 0; r <= rings; ++r) {
        float u = 1.0f - static_cast<float>(r) / rings; // 1 at the rim, 0 at the top
        // Half a cosine wave, level at both ends: 0 at the rim (u = 1), half the height at u =
        // 0.5, full height at u = 0.
        float y = height * (0.5f + 0.5f * std::cos(3.1415927f * u));
        for (int s = 0; s < segments; ++s) {
            float a = 6.2831855f * static_cast<float>(s) / segments;
            // The last ring shrinks to a single point but keeps its 16 vertices, so the index sums
            // below need no special case for the top.
            float k = r == rings ? 0.0f : u;
            p.emplace_back(radiusX * k * std::sin(a), y, radiusZ * k * std::cos(a));
        }
    }
    for (int r = 0; r < rings; ++r)
        for (int s = 0; s < segments; ++s) {
            uint32_t a = static_cast<uint32_t>(r * segments + s);
            // The modulo joins the last segment back to the first: after s = 15 comes 0.
            uint32_t b = static_cast<uint32_t>(r * segments + (s + 1) % segments);
            uint32_t c = a + segments, d = b + segments;
            t.insert(t.end(), {a, c, b, b, c, d});
        }
    return Mesh::fromData(p, t).flatShaded();
}

// Small, fixed pseudo-random numbers for the scatter: the same seed gives
// the same land on every platform, and the game's own generator is untouched.
class Scatterer {
public:
    // Unsigned arithmetic wraps, so any seed will do; seed 0 starts the sequence from 1.
    explicit Scatterer(uint32_t seed) : random_(seed * 2654435761u + 1u) {}
    float next() { return random_.closedUnit(); } // 0..1
    float range(float a, float b) { return a + (b - a) * next(); }

private:
    qv::SmallRandom random_;
};

// Distance on the ground plan, ignoring height, to the nearest stretch between neighbouring
// towers. Clamping t stops the line at its towers: for towers at (0, 0) and (10, 0), the point
// (12, 5) gives t = 1.2, cut to 1, and so about 5.4 instead of 5. The 1e-6 floor avoids dividing
// by zero when two towers share a spot.
float distanceToRow(const StageData& stage, float x, float z) {
    float best = 1e9f;
    for (size_t i = 0; i + 1 < stage.towers.size(); ++i) {
        qv::Vec2 a(stage.towers[i].x, stage.towers[i].z),
            b(stage.towers[i + 1].x, stage.towers[i + 1].z);
        qv::Vec2 p(x, z), ab = b - a;
        float t = glm::dot(p - a, ab) / std::max(glm::dot(ab, ab), 1e-6f);
        t = std::fmax(0.0f, std::fmin(1.0f, t));
        best = std::fmin(best, glm::length(p - (a + ab * t)));
    }
    return best;
}

// Needs at least one tower, since the sum is divided by their number.
qv::Vec3 rowCentre(const StageData& stage) {
    qv::Vec3 c(0);
    for (const auto& t : stage.towers)
        c += t;
    return c / static_cast<float>(stage.towers.size());
}

// The far hills' places and sizes, the same for every stage.
struct FarHill {
    float angle, distance, radius, height, stretch;
};
// Called once for the meshes and once for the places, so it must give the same list each time.
// Another draw added in the loop would shift every value after it.
std::vector<FarHill> farHills() {
    Scatterer rnd(7u);
    std::vector<FarHill> out;
    for (int i = 0; i < 28; ++i) {
        FarHill h;
        // Each hill strays at most 0.3 of its slot to either side, so neighbours stay at least 0.4
        // of a slot, about 5 degrees, apart.
        h.angle = 6.2831855f * (static_cast<float>(i) + rnd.range(-0.3f, 0.3f)) / 28.0f;
        h.distance = rnd.range(650, 850);
        h.radius = rnd.range(90, 170);
        h.height = rnd.range(35, 90);
        h.stretch = rnd.range(0.7f, 1.3f);
        out.push_back(h);
    }
    return out;
}

// Shared by the drawn mounds and landMounds so that the two agree: a tower at y = 4 gets a radius
// of 20.
float moundRadius(float height) {
    return 6.0f + 3.5f * height;
}

} // namespace

std::shared_ptr<const LandscapeMeshes> makeLandscapeMeshes(const StageData& stage,
                                                           const StageLook& look) {
    auto m = std::make_shared<LandscapeMeshes>();
    // Flat, and fogged pixel by pixel: a few large triangles look the same as
    // many small ones.
    m->ground = std::make_shared<const Mesh>(Mesh::plane(qv::Vec2(4000, 4000), 8));
    // Field and walls are unit shapes stretched per object. That is harmless here, as stretching
    // along their own axes leaves the face directions unchanged.
    m->field = std::make_shared<const Mesh>(Mesh::plane(qv::Vec2(1, 1), 1));
    m->walls = std::make_shared<const Mesh>(Mesh::box().flatShaded());
    m->tree = std::make_shared<const Mesh>(treeMesh(0, look));
    m->treeThin = std::make_shared<const Mesh>(treeMesh(1, look));
    m->treeBare = std::make_shared<const Mesh>(treeMesh(2, look));
    for (const auto& h : stage.houses)
        m->roofs.push_back(
            std::make_shared<const Mesh>(roofMesh(h.width, h.depth, 0.45f * h.width)));
    for (const auto& t : stage.towers) {
        float r = moundRadius(t.y);
        // A null holds the place of a low tower, so that index k still means tower k.
        m->mounds.push_back(t.y < 0.3f ? nullptr
                                       : std::make_shared<const Mesh>(moundMesh(r, r, t.y + 0.4f)));
    }
    for (const FarHill& h : farHills())
        m->hills.push_back(
            std::make_shared<const Mesh>(moundMesh(h.radius, h.radius * h.stretch, h.height)));
    return m;
}

std::vector<LandMound> landMounds(const StageData& stage) {
    std::vector<LandMound> out;
    for (const auto& t : stage.towers)
        if (t.y >= 0.3f) out.push_back({t.x, t.z, moundRadius(t.y), t.y + 0.4f});
    return out;
}

// Appends to the lists, so a second call on the same stage would scatter everything again.
void scatterDecoration(StageData& stage, const StageLook& look) {
    if (!stage.scatter || stage.towers.empty()) return;
    const StageData::Scatter& s = *stage.scatter;
    Scatterer rnd(static_cast<uint32_t>(s.seed));
    qv::Vec3 c = rowCentre(stage);
    // Tries up to 40 random spots; on failure the caller drops the item, so a stage may end up
    // with fewer than it asked for.
    auto place = [&](float clearance, float& x, float& z) {
        for (int tries = 0; tries < 40; ++tries) {
            float a = rnd.range(0.0f, 6.2831855f);
            // The square root spreads spots evenly over the disc: a draw of 0.25 gives half the
            // radius, which encloses a quarter of the area. Without it they would crowd the
            // centre.
            float r = s.radius * std::sqrt(rnd.next());
            x = c.x + r * std::sin(a);
            z = c.z + r * std::cos(a);
            if (distanceToRow(stage, x, z) >= clearance) return true;
        }
        return false;
    };
    const auto& crops = look.crops;
    const auto& walls = look.walls;
    for (int i = 0; i < s.fields; ++i) {
        StageData::Field f;
        f.width = rnd.range(20, 45);
        f.depth = rnd.range(15, 35);
        f.yaw = rnd.range(0, 90);
        // Stopping at 3.99 keeps the index within 0 to 3 even when the draw is exactly 1; the
        // walls below do the same for 0 to 2.
        f.color = crops[static_cast<size_t>(rnd.range(0, 3.99f))];
        // Only the centre is tested against the row, so half the longer side is added: 20 for a
        // field of 40 by 20.
        if (place(s.clearance + 0.5f * std::fmax(f.width, f.depth), f.x, f.z))
            stage.fields.push_back(f);
    }
    for (int i = 0; i < s.houses; ++i) {
        StageData::House h;
        h.width = rnd.range(5, 8);
        h.depth = rnd.range(6, 10);
        h.height = rnd.range(3, 5);
        h.yaw = rnd.range(0, 360);
        h.color = walls[static_cast<size_t>(rnd.range(0, 2.99f))];
        // 6 is how far the longest roof reaches along its ridge, 0.6 * 10.
        if (place(s.clearance + 6.0f, h.x, h.z)) stage.houses.push_back(h);
    }
    for (int i = 0; i < s.trees; ++i) {
        StageData::Tree t;
        t.height = rnd.range(4, 9);
        if (place(s.clearance, t.x, t.z)) stage.trees.push_back(t);
    }
}

void buildLandscape(qv::GameObject& parent, const StageData& stage, const LandscapeMeshes& meshes,
                    const StageLook& look) {
    qv::GameObject& land = parent.createChild("Landscape");
    qv::Vec3 c = rowCentre(stage);

    qv::GameObject& ground = land.createChild("Ground");
    ground.transform().setLocalPosition(qv::Vec3(c.x, 0, c.z));
    qv::Material soil;
    soil.baseColor = stage.groundColor;
    ground.addComponent<qv::MeshRenderer>(meshes.ground, soil);
    // Fallen figures land on it; nothing else meets it.
    ground.addComponent<qv::PlaneCollider>().setLayer(kLayerGround);

    for (size_t i = 0; i < stage.fields.size(); ++i) {
        // Heights repeat every ten fields, from 0.03 to 0.048, so a long list never climbs off the
        // ground.
        const auto& f = stage.fields[i];
        qv::GameObject& g = land.createChild("Field");
        // Each a hair higher than the last, so that overlapping fields do not flicker.
        g.transform().setLocalPosition(
            qv::Vec3(f.x, 0.03f + 0.002f * static_cast<float>(i % 10), f.z));
        g.transform().setLocalEulerAngles(qv::Vec3(0, f.yaw, 0));
        g.transform().setLocalScale(qv::Vec3(f.width, 1, f.depth));
        qv::Material m;
        m.baseColor = f.color;
        g.addComponent<qv::MeshRenderer>(meshes.field, m);
    }
    for (size_t i = 0; i < stage.houses.size(); ++i) {
        const auto& h = stage.houses[i];
        qv::GameObject& g = land.createChild("House");
        g.transform().setLocalPosition(qv::Vec3(h.x, 0, h.z));
        g.transform().setLocalEulerAngles(qv::Vec3(0, h.yaw, 0));
        qv::GameObject& w = g.createChild("Walls");
        w.transform().setLocalPosition(qv::Vec3(0, h.height * 0.5f, 0));
        w.transform().setLocalScale(qv::Vec3(h.width, h.height, h.depth));
        qv::Material wm;
        wm.baseColor = h.color;
        w.addComponent<qv::MeshRenderer>(meshes.walls, wm);
        // A child of the house, not of the walls, whose stretch would otherwise distort a roof
        // already built at its real size.
        qv::GameObject& r = g.createChild("Roof");
        r.transform().setLocalPosition(qv::Vec3(0, h.height, 0));
        qv::Material rm;
        rm.baseColor = look.roof;
        if (i < meshes.roofs.size()) r.addComponent<qv::MeshRenderer>(meshes.roofs[i], rm);
    }
    for (const auto& t : stage.trees) {
        qv::GameObject& g = land.createChild("Tree");
        g.transform().setLocalPosition(qv::Vec3(t.x, 0, t.z));
        g.transform().setLocalScale(qv::Vec3(t.height / 6.0f));
        auto& r = g.addComponent<qv::MeshRenderer>(meshes.tree, qv::Material{});
        r.addLod(kTreeThinFrom, meshes.treeThin);
        r.addLod(kTreeBareFrom, meshes.treeBare);
    }
    // A mound under every tower standing above the ground.
    qv::Material grass;
    grass.baseColor = qv::Color{stage.groundColor.r * 0.92f, stage.groundColor.g * 0.95f,
                                stage.groundColor.b * 0.9f, 1};
    for (size_t k = 0; k < stage.towers.size() && k < meshes.mounds.size(); ++k) {
        if (!meshes.mounds[k]) continue;
        const qv::Vec3& p = stage.towers[k];
        qv::GameObject& g = land.createChild("Mound");
        g.transform().setLocalPosition(qv::Vec3(p.x, 0, p.z));
        g.addComponent<qv::MeshRenderer>(meshes.mounds[k], grass);
    }
    // The far hills: a ring on the horizon.
    qv::Material far;
    far.baseColor = look.farHills;
    // Only angle and distance are used here; radius, height and stretch are already in the meshes.
    std::vector<FarHill> hills = farHills();
    for (size_t i = 0; i < hills.size() && i < meshes.hills.size(); ++i) {
        const FarHill& h = hills[i];
        qv::GameObject& g = land.createChild("FarHill");
        g.transform().setLocalPosition(qv::Vec3(c.x + h.distance * std::sin(h.angle), 0,
                                                c.z + h.distance * std::cos(h.angle)));
        g.addComponent<qv::MeshRenderer>(meshes.hills[i], far);
    }
}
