/*
 * Turns a stage's look into meshes, then into objects under the stage root. makeSceneryMeshes
 * bakes the look's colours into generated shapes and leaves a pointer null where the look asks for
 * nothing. buildScenery tests those pointers and hangs renderers, materials and moving components
 * on new children. Both calls need the same look: the second takes the cloud count and the
 * landmark's scale from it, but the shapes from the first. Placement follows the tower row, with
 * clouds round its middle and the landmark carrying on its last step.
 */
#include "game/content/stage/StageScenery.h"

#include "engine/core/GameObject.h"
#include "engine/core/SmallRandom.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/content/stage/CloudDrift.h"
#include "game/content/stage/Landscape.h"
#include "game/content/stage/RunnerShadow.h"
#include "game/content/stage/Spin.h"
#include "game/content/stage/StageSun.h"

#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h
#include <vector>

using Mesh = qv::Mesh;

// An empty list or a null pointer means the look has no such thing. The meshes are const because
// every instance of a stage draws the same ones.
struct SceneryMeshes {
    std::vector<std::shared_ptr<const Mesh>> clouds; // a few shapes, shared by the clouds
    std::shared_ptr<const Mesh> landmark;            // the still part, in the look's colours
    std::shared_ptr<const Mesh> sails;               // a windmill's turning part
    std::shared_ptr<const Mesh> lamps;               // glowing: windows, a warning lamp
    std::shared_ptr<const Mesh> shadow;
};

namespace {

constexpr float kTau = 6.2831853f;
// The landmark's place past the row's far end: big and far enough to stand
// over the land, near enough to the row's line to be in the picture.
constexpr float kLandmarkAhead = 190.0f;
constexpr float kLandmarkAside = 50.0f;

// Scales about the mesh's own origin first and moves afterwards, so `p` itself is not scaled.
qv::Mat4 at(qv::Vec3 p, qv::Vec3 scale = qv::Vec3(1)) {
    return qv::math::translateScale(p, scale);
}

qv::Color rgb(float r, float g, float b) {
    return qv::Color{r, g, b, 1};
}

// A solid of revolution about y through the profile's (radius, height)
// points, bottom to top, faces outward.
Mesh lathe(const std::vector<qv::Vec2>& profile, int segments) {
    std::vector<qv::Vec3> p;
    std::vector<uint32_t> t;
    for (const qv::Vec2& q : profile)
        for (int j = 0; j < segments; ++j) {
            float a = kTau * static_cast<float>(j) / static_cast<float>(segments);
            p.emplace_back(q.x * std::cos(a), q.y, q.x * std::sin(a));
        }
    for (size_t i = 0; i + 1 < profile.size(); ++i)
        for (int j = 0; j < segments; ++j) {
            // Point j of ring i has index i * segments + j, and the modulo joins the last column
            // to the first: with 10 segments, j = 9 pairs with 0. Four profile points give 40
            // points and 3 * 10 * 2 = 60 triangles. The ends get no caps.
            uint32_t a = static_cast<uint32_t>(i * segments + j);
            uint32_t b = static_cast<uint32_t>(i * segments + (j + 1) % segments);
            uint32_t c = a + static_cast<uint32_t>(segments),
                     d = b + static_cast<uint32_t>(segments);
            // This winding faces outward only while the profile climbs; listed top to bottom, it
            // would face inward.
            t.insert(t.end(), {a, c, b, b, c, d});
        }
    return Mesh::fromData(p, t).flatShaded();
}

// A puffy cloud of flattened balls, its underside in the shade colour.
Mesh cloudMesh(int shape, const StageLook& look) {
    // Seeded by the shape alone, so a shape comes out the same on every build: 0, 1 and 2 use
    // seeds 91, 108 and 125. All draws share one sequence, so adding or reordering one reshapes
    // what follows.
    qv::SmallRandom rnd(static_cast<uint32_t>(91 + 17 * shape));
    auto range = [&](float a, float b) { return a + (b - a) * rnd.closedUnit(); };
    Mesh m;
    const int balls = 5 + shape;
    for (int i = 0; i < balls; ++i) {
        float x = range(-1.0f, 1.0f) * 0.9f, z = range(-0.35f, 0.35f);
        // Balls shrink towards the ends, which tapers the cloud: at x = 0.9 the factor is 1 - 0.36
        // = 0.64.
        float r = range(0.35f, 0.6f) * (1.0f - 0.4f * std::fabs(x));
        float y = range(0.0f, 0.25f) * r;
        m.append(Mesh::sphere(1.0f, 7, 5), at(qv::Vec3(x, y, z), qv::Vec3(r, 0.62f * r, r * 0.9f)),
                 look.cloudColor);
    }
    // A flat grey belly under the balls.
    m.append(Mesh::sphere(1.0f, 8, 4), at(qv::Vec3(0, -0.05f, 0), qv::Vec3(1.05f, 0.18f, 0.4f)),
             look.cloudShade);
    return m.flatShaded();
}

// Windows, doors and lamps go in their own glowing mesh; `dark` ones into the main.
void windmill(Mesh& body, Mesh& sails) {
    body.append(lathe({{5.4f, 0}, {5.0f, 6}, {3.6f, 26}, {3.7f, 26.2f}}, 10), qv::Mat4(1.0f),
                rgb(0.4f, 0.32f, 0.28f)); // dark timber against a pale sky
    // The cap tapers to 0.01, not 0: a ring of zero radius would leave triangles with no area and
    // so no normal.
    body.append(lathe({{4.2f, 26}, {4.0f, 28.5f}, {0.01f, 33.5f}}, 10), qv::Mat4(1.0f),
                rgb(0.24f, 0.16f, 0.14f));
    body.append(Mesh::box(qv::Vec3(1.8f, 3.2f, 0.6f)), at(qv::Vec3(0, 1.6f, 5.1f)),
                rgb(0.3f, 0.2f, 0.16f));
    for (float y : {11.0f, 18.0f})
        body.append(Mesh::box(qv::Vec3(1.2f, 1.6f, 0.6f)), at(qv::Vec3(0, y, 4.5f - y * 0.05f)),
                    rgb(0.28f, 0.32f, 0.4f));
    // The axle ends at z = 4 + 1.5 = 5.5, at height 29. buildScenery hangs the sails just before
    // it, at (0, 29, 5.6), so move both together.
    body.append(Mesh::box(qv::Vec3(1.2f, 1.2f, 3.0f)), at(qv::Vec3(0, 29.0f, 4.0f)),
                rgb(0.3f, 0.2f, 0.16f));
    // The sails, round their hub at the origin.
    for (int k = 0; k < 4; ++k) {
        // Each arm is placed upright, then turned about z by 0, 90, 180 or 270 degrees. Its beam
        // runs from 0.3 to 15.3 units from the hub, with the cloth on one side only.
        qv::Mat4 turn = glm::mat4_cast(qv::math::euler(0, 0, 90.0f * static_cast<float>(k)));
        sails.append(Mesh::box(qv::Vec3(0.6f, 15.0f, 0.5f)), turn * at(qv::Vec3(0, 7.8f, 0)),
                     rgb(0.4f, 0.28f, 0.2f));
        sails.append(Mesh::box(qv::Vec3(3.2f, 12.0f, 0.2f)), turn * at(qv::Vec3(1.7f, 9.0f, 0)),
                     rgb(0.96f, 0.94f, 0.9f));
    }
    sails.append(Mesh::sphere(1.0f, 8, 6), qv::Mat4(1.0f), rgb(0.3f, 0.2f, 0.16f));
}

void silos(Mesh& body) {
    const struct { float x, r, h; } s[] = {{-11, 4.2f, 25}, {0, 5.2f, 31}, {11, 4.0f, 22}};
    // Dome heights are multiples of the radius, so all three keep one shape: the middle silo peaks
    // at 31 + 5.2 * 0.66 = 34.4.
    for (const auto& silo : s) {
        body.append(lathe({{silo.r, 0},
                           {silo.r, silo.h},
                           {silo.r * 0.8f, silo.h + silo.r * 0.42f},
                           {silo.r * 0.35f, silo.h + silo.r * 0.62f},
                           {0.01f, silo.h + silo.r * 0.66f}},
                          12),
                    at(qv::Vec3(silo.x, 0, 0)), rgb(0.84f, 0.84f, 0.82f));
        // A band round each, low down.
        body.append(lathe({{silo.r + 0.1f, 5}, {silo.r + 0.1f, 6.2f}}, 12),
                    at(qv::Vec3(silo.x, 0, 0)), rgb(0.62f, 0.24f, 0.18f));
    }
    // The barn beside them, red with a dark roof.
    body.append(Mesh::box(qv::Vec3(14, 10, 12)), at(qv::Vec3(24, 5, 2)), rgb(0.66f, 0.2f, 0.16f));
    std::vector<qv::Vec3> p = {{-8, 0, -6.8f}, {8, 0, -6.8f}, {0, 6, -6.8f},
                               {-8, 0, 6.8f},  {8, 0, 6.8f},  {0, 6, 6.8f}};
    // Two gable ends, then two triangles for each slope, all wound outward. The underside has no
    // faces.
    std::vector<uint32_t> t = {0, 2, 1, 3, 4, 5, 0, 3, 5, 0, 5, 2, 1, 2, 5, 1, 5, 4};
    body.append(Mesh::fromData(p, t).flatShaded(), at(qv::Vec3(24, 10, 2)),
                rgb(0.3f, 0.24f, 0.22f));
    // The barn's front wall is at z = 2 + 6 = 8, so this door stands 0.3 proud of it.
    body.append(Mesh::box(qv::Vec3(3, 5, 0.4f)), at(qv::Vec3(24, 2.5f, 8.1f)),
                rgb(0.92f, 0.88f, 0.8f));
}

// Both meshes use the same coordinates, as buildScenery gives the lamps no offset of their own. A
// part moved here needs its lights moved with it.
void powerStation(Mesh& body, Mesh& lamps) {
    // Two cooling towers, the waisted shell of their kind.
    for (float x : {-20.0f, 12.0f})
        body.append(
            lathe({{15, 0}, {12.5f, 12}, {9.8f, 28}, {9.6f, 36}, {10.4f, 44}, {10.2f, 44.5f}}, 16),
            at(qv::Vec3(x, 0, 0)), rgb(0.72f, 0.7f, 0.68f));
    // The chimney in red and white bands, a warning lamp on top.
    for (int b = 0; b < 7; ++b) {
        float y0 = 10.0f * static_cast<float>(b), y1 = y0 + 10.0f;
        // Each band starts at the radius where the one below ended, so the chimney narrows without
        // steps from 3.0 to 2.16. Only the top two bands are coloured: 5 is white and 6 red, the
        // rest grey.
        float r0 = 3.0f - 0.12f * static_cast<float>(b), r1 = r0 - 0.12f;
        body.append(lathe({{r0, y0}, {r1, y1}}, 10), at(qv::Vec3(34, 0, -4)),
                    b >= 5 && b % 2 == 1 ? rgb(0.94f, 0.92f, 0.9f)
                    : b >= 5             ? rgb(0.78f, 0.16f, 0.14f)
                                         : rgb(0.66f, 0.64f, 0.62f));
    }
    lamps.append(Mesh::sphere(1.2f, 8, 6), at(qv::Vec3(34, 71, -4)), rgb(1.0f, 0.18f, 0.12f));
    // The turbine hall with its lit windows.
    body.append(Mesh::box(qv::Vec3(44, 16, 18)), at(qv::Vec3(-4, 8, 22)), rgb(0.5f, 0.52f, 0.6f));
    for (int w = 0; w < 8; ++w)
        lamps.append(Mesh::box(qv::Vec3(3.0f, 2.2f, 0.4f)),
                     at(qv::Vec3(-22.0f + 5.2f * static_cast<float>(w), 10, 31.1f)),
                     rgb(1.0f, 0.84f, 0.5f));
    // Steam over the towers.
    for (float x : {-20.0f, 12.0f})
        for (int k = 0; k < 4; ++k) {
            // Puffs widen from 7 to 14.5 as they rise and drift towards +x. The lowest reaches
            // down to 48 - 4.9 = 43.1, below the tower's rim at 44.5, so no gap shows.
            float s = 7.0f + 2.5f * static_cast<float>(k);
            body.append(Mesh::sphere(1.0f, 8, 6),
                        at(qv::Vec3(x + 2.5f * static_cast<float>(k), 48.0f + 7.0f * k, 0),
                           qv::Vec3(s, 0.7f * s, s)),
                        rgb(0.86f, 0.84f, 0.9f));
        }
}

// A flat disc, dark in the middle and fading to nothing at its rim.
Mesh shadowMesh() {
    // The disc is 1 unit across, so its object's scale is its width. The vertices are white and
    // differ only in alpha, which leaves the tint to the material.
    const int n = 20;
    std::vector<qv::Vec3> p{{0, 0, 0}};
    std::vector<qv::Color> c{{1, 1, 1, 1}};
    for (int i = 0; i < n; ++i) {
        float a = kTau * static_cast<float>(i) / n;
        p.emplace_back(0.5f * std::cos(a), 0, 0.5f * std::sin(a));
        c.push_back({1, 1, 1, 0});
    }
    std::vector<uint32_t> t;
    for (int i = 0; i < n; ++i)
        t.insert(t.end(),
                 {0u, static_cast<uint32_t>(1 + (i + 1) % n), static_cast<uint32_t>(1 + i)});
    std::vector<qv::Vec3> up(p.size(), qv::Vec3(0, 1, 0));
    return Mesh::fromData(p, t, up, c);
}

// Evens out models of different heights: the windmill stands 33.5 * 1.6 = 53.6 units tall, the
// silos about 34.4 * 1.5 = 51.6.
float landmarkScale(StageLook::Landmark l) {
    switch (l) {
    case StageLook::Landmark::Windmill:
        return 1.6f;
    case StageLook::Landmark::Silos:
        return 1.5f;
    case StageLook::Landmark::PowerStation:
        return 1.4f;
    case StageLook::Landmark::None:
        break;
    }
    return 1.0f;
}

// The mean of the tower positions, height included; an empty row gives the origin instead of a
// division by zero.
qv::Vec3 rowMiddle(const StageData& stage) {
    qv::Vec3 c(0);
    for (const qv::Vec3& t : stage.towers)
        c += t;
    return stage.towers.empty() ? c : c / static_cast<float>(stage.towers.size());
}

} // namespace

std::shared_ptr<const SceneryMeshes> makeSceneryMeshes(const StageLook& look) {
    auto m = std::make_shared<SceneryMeshes>();
    if (look.clouds > 0)
        for (int s = 0; s < 3; ++s)
            m->clouds.push_back(std::make_shared<const Mesh>(cloudMesh(s, look)));
    Mesh body, sails, lamps;
    switch (look.landmark) {
    case StageLook::Landmark::Windmill:
        windmill(body, sails);
        break;
    case StageLook::Landmark::Silos:
        silos(body);
        break;
    case StageLook::Landmark::PowerStation:
        powerStation(body, lamps);
        break;
    case StageLook::Landmark::None:
        break;
    }
    // A mesh that no landmark function filled stays null, which is how buildScenery knows to skip
    // it.
    if (body.vertexCount() > 0) m->landmark = std::make_shared<const Mesh>(std::move(body));
    if (sails.vertexCount() > 0) m->sails = std::make_shared<const Mesh>(sails.flatShaded());
    if (lamps.vertexCount() > 0) m->lamps = std::make_shared<const Mesh>(std::move(lamps));
    if (look.runnerShadow) m->shadow = std::make_shared<const Mesh>(shadowMesh());
    return m;
}

void buildScenery(qv::GameObject& parent, const StageData& stage, const StageLook& look,
                  const SceneryMeshes& meshes, qv::GameObject* runner) {
    // Added before the tower check, so even a row too short for scenery gets its look's sun. The
    // values must be set before StageSun::start() copies them.
    StageSun& sun = parent.addComponent<StageSun>();
    sun.direction = look.sunDirection;
    sun.color = look.sunColor;
    sun.intensity = look.sunIntensity;
    // The landmark's direction needs two towers; with fewer, the clouds and the shadow are left
    // out too.
    if (stage.towers.size() < 2) return;
    const qv::Vec3 middle = rowMiddle(stage);

    // Clouds high over the land, in a ring round the row's middle.
    qv::GameObject& sky = parent.createChild("Clouds");
    // The seed depends only on the cloud count, so a look's sky is laid out alike each time: 12
    // clouds give 95041.
    qv::SmallRandom rnd(static_cast<uint32_t>(look.clouds * 7919 + 13));
    auto range = [&](float a, float b) { return a + (b - a) * rnd.closedUnit(); };
    qv::Material cloud;
    // Clouds give off 40% of their own colour, so the sides turned from the sun don't go dark.
    cloud.emission =
        qv::Color{look.cloudColor.r * 0.4f, look.cloudColor.g * 0.4f, look.cloudColor.b * 0.4f, 1};
    for (int i = 0; i < look.clouds && !meshes.clouds.empty(); ++i) {
        qv::GameObject& c = sky.createChild("Cloud");
        // Each cloud keeps to its own slice of the circle: 12 clouds have 30 degrees each and
        // stray up to 10.5, so neighbours start at least 9 degrees apart.
        float a =
            kTau * (static_cast<float>(i) + range(-0.35f, 0.35f)) / static_cast<float>(look.clouds);
        float d = range(170, 460), w = range(16, 30);
        c.transform().setPosition(middle +
                                  qv::Vec3(d * std::sin(a), range(78, 130), d * std::cos(a)));
        c.transform().setLocalEulerAngles(qv::Vec3(0, range(0, 360), 0));
        c.transform().setLocalScale(qv::Vec3(w, w, w));
        // The clouds take the shapes in turn; the loop's empty check keeps this modulo from
        // dividing by zero.
        c.addComponent<qv::MeshRenderer>(
            meshes.clouds[static_cast<size_t>(i) % meshes.clouds.size()], cloud);
        CloudDrift& drift = c.addComponent<CloudDrift>();
        drift.middle = middle;
        // Above the greatest starting distance, 460, so every cloud begins within reach.
        drift.reach = 500.0f;
    }

    // The landmark: past the row's far end, off to one side, facing back along the row.
    if (meshes.landmark) {
        const qv::Vec3 end = stage.towers.back(), before = stage.towers[stage.towers.size() - 2];
        // Heights are dropped so that a climbing row doesn't tilt the direction. If the last two
        // towers share one spot on the ground, +z stands in, as a zero vector can't be normalized.
        qv::Vec3 ahead(end.x - before.x, 0, end.z - before.z);
        ahead = glm::length(ahead) > 1e-4f ? glm::normalize(ahead) : qv::Vec3(0, 0, 1);
        // A quarter turn on the ground: for a row along +z this is +x. With the last tower at (0,
        // 5, 300) and side +1, the landmark lands at (50, 0, 490).
        const qv::Vec3 right(ahead.z, 0, -ahead.x);
        qv::GameObject& mark = parent.createChild("Landmark");
        qv::Vec3 place =
            end + ahead * kLandmarkAhead + right * (kLandmarkAside * look.landmarkSide);
        place.y = 0.0f;
        mark.transform().setPosition(place);
        // Both points are at height 0, so the landmark turns towards the row without leaning.
        mark.transform().lookAt(qv::Vec3(middle.x, 0, middle.z));
        mark.transform().setLocalScale(qv::Vec3(landmarkScale(look.landmark)));
        qv::Material plain;
        plain.doubleSided = true; // open tops and thin sails
        mark.addComponent<qv::MeshRenderer>(meshes.landmark, plain);
        if (meshes.lamps) {
            qv::Material glow;
            // Unlit, so the lamps keep their full colour under a dim sun.
            glow.unlit = true;
            mark.createChild("Lamps").addComponent<qv::MeshRenderer>(meshes.lamps, glow);
        }
        if (meshes.sails) {
            qv::GameObject& sails = mark.createChild("Sails");
            // In the landmark's own units, so its scale carries the hub along: 29 * 1.6 = 46.4
            // above the ground.
            sails.transform().setLocalPosition(qv::Vec3(0, 29.0f, 5.6f));
            sails.addComponent<qv::MeshRenderer>(meshes.sails, plain);
            // One full turn every 15 seconds.
            sails.addComponent<Spin>().degreesPerSecond = 24.0f;
        }
    }

    // The runner's shadow.
    if (meshes.shadow && runner) {
        qv::GameObject& shadow = parent.createChild("RunnerShadow");
        RunnerShadow& s = shadow.addComponent<RunnerShadow>();
        s.runner = runner;
        // The mounds are copied into the component at build time, so it needs no stage data later.
        for (const LandMound& m : landMounds(stage))
            s.mounds.push_back({qv::Vec2(m.x, m.z), m.radius, m.height});
        qv::Material dark;
        // The alpha of 0.7 is the most the middle can cover; the mesh's own alpha takes it down to
        // nothing at the rim, which needs the transparent flag.
        dark.baseColor = qv::Color{0.03f, 0.03f, 0.05f, 0.7f};
        dark.unlit = true;
        dark.transparent = true;
        dark.doubleSided = true;
        shadow.createChild("Blob").addComponent<qv::MeshRenderer>(meshes.shadow, dark);
    }
}
