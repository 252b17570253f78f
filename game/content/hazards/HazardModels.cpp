#include "game/content/hazards/HazardModels.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "game/characters/EnemyCtrl.h"
#include "game/characters/EnemyVoltCtrl.h"
#include "game/content/figures/FigureModel.h"
#include "game/content/hazards/ArcCrackle.h"
#include "game/content/hazards/CableRing.h"
#include "game/content/hazards/ParticleJitter.h"
#include "game/content/hazards/PulseFlicker.h"

#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h
#include <memory>
#include <vector>

namespace {

qv::Material glowing(qv::Color c) {
    qv::Material m;
    m.baseColor = c;
    m.emission = qv::Color{c.r, c.g, c.b, 1};
    m.unlit = true;
    return m;
}

// A ring round the cable at the hazard's place, across the cable (in the
// object's x-y plane): it shows which of the six cables the hazard is on.
std::shared_ptr<const qv::Mesh> ringMesh(float radius, float tube) {
    const int around = 20, sides = 6;
    std::vector<qv::Vec3> p;
    std::vector<uint32_t> tri;
    for (int i = 0; i < around; ++i) {
        float a = 6.2831853f * static_cast<float>(i) / around;
        qv::Vec3 c(std::cos(a) * radius, std::sin(a) * radius, 0);
        qv::Vec3 out = glm::normalize(c);
        for (int j = 0; j < sides; ++j) {
            float b = 6.2831853f * static_cast<float>(j) / sides;
            p.push_back(c + (out * std::cos(b) + qv::Vec3(0, 0, 1) * std::sin(b)) * tube);
        }
    }
    for (int i = 0; i < around; ++i)
        for (int j = 0; j < sides; ++j) {
            uint32_t a = static_cast<uint32_t>(i * sides + j);
            uint32_t b = static_cast<uint32_t>(((i + 1) % around) * sides + j);
            uint32_t c = static_cast<uint32_t>(((i + 1) % around) * sides + (j + 1) % sides);
            uint32_t d = static_cast<uint32_t>(i * sides + (j + 1) % sides);
            tri.insert(tri.end(), {a, c, b, a, d, c});
        }
    return std::make_shared<const qv::Mesh>(qv::Mesh::fromData(std::move(p), std::move(tri)));
}

// A ring the camera passes right by would fill the screen: it thins out there.
qv::ViewFade ringNearCamera() {
    qv::ViewFade f;
    f.enabled = true;
    f.nearCamera = 0.8f;
    f.softness = 0.6f;
    return f;
}

} // namespace

void buildWalkingFigure(qv::GameObject& figure) {
    EnemyCtrl& ctrl = figure.addComponent<EnemyCtrl>();
    qv::BoxCollider& box = figure.addComponent<qv::BoxCollider>();
    box.setSize(qv::Vec3(0.4f, 0.6f, 0.4f));
    box.setCenter(qv::Vec3(0, 0.3f, 0));
    qv::GameObject& model = figure.createChild("Model");
    model.transform().setLocalPosition(qv::Vec3(0, -kFigureSoleHeight, 0));
    ctrl.human = qv::Ref<qv::GameObject>(&buildFigure(model, FigureLook::Walker));
    ctrl.humanModel = qv::Ref<qv::GameObject>(&model);
    // A hot pink ring round the cable at its feet: which cable it walks on,
    // readable from well behind the runner. The figure turns along its walk,
    // so the ring stands across the cable.
    qv::GameObject& ring = figure.createChild("CableRing");
    qv::Material pink = glowing(kWalkerRingColor);
    pink.hiddenColor = qv::Color{1.0f, 0.3f, 0.6f, 0.6f};
    pink.viewFade = ringNearCamera();
    ring.addComponent<qv::MeshRenderer>(ringMesh(0.13f, 0.022f), pink);
}

void buildPulse(qv::GameObject& pulse) {
    pulse.addComponent<EnemyVoltCtrl>();
    pulse.addComponent<qv::BoxCollider>().setSize(qv::Vec3(0.6f));

    // Shells first: PulseFlicker swells and dims every child of its object.
    qv::GameObject& glow = pulse.createChild("Glow");
    glow.addComponent<PulseFlicker>();
    auto ball = std::make_shared<const qv::Mesh>(qv::Mesh::sphere(0.5f, 14, 9));
    struct Shell {
        float size;
        qv::Color color;
    };
    // Big and bright enough to read from behind the runner as the thing to
    // dodge, not as one more decoration on the wire.
    const Shell shells[] = {
        {0.3f, {1.0f, 1.0f, 1.0f, 1.0f}},    // the white-hot core
        {0.65f, {0.35f, 0.8f, 1.0f, 0.75f}}, // electric blue light round it
        {1.3f, {0.25f, 0.55f, 1.0f, 0.3f}},  // and a wide halo
    };
    for (const Shell& s : shells) {
        qv::Material m = glowing(s.color);
        m.transparent = s.color.a < 1.0f;
        // The core and its light show through the runner and the steel, so
        // a pulse ahead on the runner's own cable is seen behind its back.
        if (s.size < 1.0f) m.hiddenColor = qv::Color{0.55f, 0.95f, 1.0f, 0.5f};
        // The flicker scales the shell; the body under it keeps the shell's size.
        qv::GameObject& body = glow.createChild("Shell").createChild("Body");
        body.transform().setLocalScale(qv::Vec3(s.size));
        body.addComponent<qv::MeshRenderer>(ball, m);
    }

    // Hidden until the pulse is first hung on its cable.
    glow.setActive(false);
    // A ring of its light round the cable: which cable it sits on.
    qv::GameObject& ring = pulse.createChild("CableRing");
    ring.addComponent<CableRing>();
    qv::Material light = glowing(kPulseLightColor);
    light.hiddenColor = qv::Color{0.55f, 0.95f, 1.0f, 0.6f};
    light.viewFade = ringNearCamera();
    ring.addComponent<qv::MeshRenderer>(ringMesh(0.2f, 0.025f), light);
    ring.setActive(false);
    qv::GameObject& sparks = pulse.createChild("Sparks");
    sparks.setActive(false);
    ParticleJitter& jitter = sparks.addComponent<ParticleJitter>();
    jitter.center = qv::Vec3(0);
    jitter.radius = 0.4f;
    auto spark = std::make_shared<const qv::Mesh>(qv::Mesh::box(qv::Vec3(0.012f, 0.07f, 0.012f)));
    for (int i = 0; i < 10; ++i) {
        qv::Color c =
            i % 2 == 0 ? qv::Color{0.7f, 0.92f, 1.0f, 1} : qv::Color{1.0f, 0.95f, 0.45f, 1};
        sparks.createChild("Spark").addComponent<qv::MeshRenderer>(spark, glowing(c));
    }

    // A crackle of small zigzag arcs out of the core.
    qv::GameObject& arcs = pulse.createChild("Arcs");
    arcs.setActive(false);
    arcs.addComponent<ArcCrackle>();
    const std::vector<qv::Vec3> zigzag = {
        {0, 0, 0}, {0.08f, 0.2f, 0}, {-0.07f, 0.38f, 0.04f}, {0.06f, 0.56f, -0.03f}, {0, 0.75f, 0}};
    for (int i = 0; i < 6; ++i) {
        qv::LineRenderer& arc = arcs.createChild("Arc").addComponent<qv::LineRenderer>();
        arc.setPositions(zigzag);
        arc.width = 0.035f;
        arc.color = i % 2 == 0 ? qv::Color{0.85f, 0.95f, 1.0f, 1} : qv::Color{0.5f, 0.8f, 1.0f, 1};
    }
}
