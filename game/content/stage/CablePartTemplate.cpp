#include "game/content/stage/CablePartTemplate.h"

#include "engine/core/GameObject.h"
#include "engine/physics/BoxCollider.h"
#include "engine/physics/ConfigurableJoint.h"
#include "engine/physics/Rigidbody.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "game/content/stage/PhysicsLayers.h"
#include "game/content/stage/ShownWithCable.h"
#include "game/content/stage/UprightDecoration.h"
#include "game/stage/CableCtrl.h"
#include "game/stage/CablePartCtrl.h"

#include <memory>

namespace {

qv::Mat4 placeAt(qv::Vec3 p, qv::Vec3 scale = qv::Vec3(1)) {
    return qv::math::translateScale(p, scale);
}

// A small bird perched on the wire, facing along it (+z); feet at the origin.
std::shared_ptr<const qv::Mesh> birdMesh() {
    static const std::shared_ptr<const qv::Mesh> mesh = [] {
        qv::Mesh m;
        const qv::Color body{0.28f, 0.26f, 0.3f, 1}, belly{0.85f, 0.82f, 0.75f, 1},
            beak{0.95f, 0.65f, 0.15f, 1};
        m.append(qv::Mesh::sphere(0.5f, 10, 6),
                 placeAt(qv::Vec3(0, 0.11f, 0), qv::Vec3(0.14f, 0.13f, 0.22f)), body);
        m.append(qv::Mesh::sphere(0.5f, 8, 5),
                 placeAt(qv::Vec3(0, 0.09f, 0.03f), qv::Vec3(0.11f, 0.09f, 0.14f)), belly);
        m.append(qv::Mesh::sphere(0.5f, 8, 6), placeAt(qv::Vec3(0, 0.21f, 0.08f), qv::Vec3(0.1f)),
                 body);
        m.append(qv::Mesh::box(),
                 placeAt(qv::Vec3(0, 0.2f, 0.14f), qv::Vec3(0.025f, 0.025f, 0.05f)), beak);
        m.append(qv::Mesh::box(), placeAt(qv::Vec3(0, 0.1f, -0.15f), qv::Vec3(0.08f, 0.02f, 0.12f)),
                 body);
        m.append(qv::Mesh::box(),
                 placeAt(qv::Vec3(0.03f, 0.02f, 0), qv::Vec3(0.012f, 0.05f, 0.012f)), beak);
        m.append(qv::Mesh::box(),
                 placeAt(qv::Vec3(-0.03f, 0.02f, 0), qv::Vec3(0.012f, 0.05f, 0.012f)), beak);
        return std::make_shared<const qv::Mesh>(m.flatShaded());
    }();
    return mesh;
}

// A vibration damper clamped on the wire: two grey weights on a short rod,
// along the line. Matte steel and shaped like the line's own hardware, so it
// reads as part of the cable and never as a glowing pulse or a figure.
std::shared_ptr<const qv::Mesh> damperMesh() {
    static const std::shared_ptr<const qv::Mesh> mesh = [] {
        qv::Mesh m;
        const qv::Color steel{0.5f, 0.52f, 0.55f, 1}, clamp{0.32f, 0.33f, 0.36f, 1};
        m.append(qv::Mesh::cylinder(0.012f, 0.32f, 6), qv::Mat4(1.0f), steel);
        for (float y : {-0.13f, 0.13f})
            m.append(qv::Mesh::cylinder(0.04f, 0.075f, 8), placeAt(qv::Vec3(0, y, 0)), steel);
        m.append(qv::Mesh::box(), placeAt(qv::Vec3(0), qv::Vec3(0.045f, 0.05f, 0.045f)), clamp);
        return std::make_shared<const qv::Mesh>(m.flatShaded());
    }();
    return mesh;
}

} // namespace

qv::Template cablePartTemplate() {
    return qv::Template{
        "CablePart", [](qv::GameObject& root) {
            const float k = kCablePartScale;
            root.transform().setLocalScale(qv::Vec3(k));

            qv::Rigidbody& rb = root.addComponent<qv::Rigidbody>();
            rb.setMass(kCablePartMass);
            // Hung harder and damped more until the cable is frozen at play
            // start (CableCtrl::cablesFix puts the play values back).
            rb.setGravityScale(kCablePartSettlePull);
            rb.setDrag(kCablePartSettleDrag);
            rb.setAngularDrag(kCablePartAngularDrag);
            rb.setSettleDamping(true);
            // A short link of a swinging chain turns fast; the cables' tuning
            // (sag, settle time, the landing kick) was made without a spin limit.
            rb.setMaxAngularVelocity(1000.0f);
            rb.setLayer(kLayerCable);
            root.addComponent<qv::BoxCollider>().setSize(qv::Vec3(0.1f, 1.0f, 0.1f));
            root.addComponent<qv::ConfigurableJoint>(); // a ball joint; CableCtrl hooks it up

            CablePartCtrl& part = root.addComponent<CablePartCtrl>();
            qv::GameObject& start = root.createChild("CablePosStart");
            start.transform().setLocalPosition(qv::Vec3(0, -kCableMarkerOffset, 0));
            qv::GameObject& end = root.createChild("CablePosEnd");
            end.transform().setLocalPosition(qv::Vec3(0, kCableMarkerOffset, 0));
            part.cablePosStart = &start;
            part.cablePosEnd = &end;

            qv::GameObject& lineObject = root.createChild("CablePartLine");
            qv::LineRenderer& line = lineObject.addComponent<qv::LineRenderer>();
            line.setPositions({qv::Vec3(0, -0.55f, 0), qv::Vec3(0, 0.55f, 0)});
            line.width = kCableLineWidth;
            line.color = qv::Color{0.13f, 0.13f, 0.15f, 1};
            line.setEnabled(false); // drawn from the start of play (cablesAppear)
            part.cablePartLine = &lineObject;

            // Decorations in the world's own size, whatever the part's scale.
            qv::GameObject& bird = root.createChild("Bird");
            bird.transform().setLocalScale(qv::Vec3(1.0f / k));
            bird.addComponent<UprightDecoration>();
            bird.addComponent<qv::MeshRenderer>(birdMesh(), qv::Material{});
            bird.addComponent<ShownWithCable>().line = &line;
            bird.setActive(false);
            qv::GameObject& damper = root.createChild("Damper");
            damper.transform().setLocalScale(qv::Vec3(1.0f / k));
            damper.addComponent<qv::MeshRenderer>(damperMesh(), qv::Material{});
            damper.addComponent<ShownWithCable>().line = &line;
            damper.setActive(false);
            part.cablePartEffect = {&bird, &damper};
        }};
}

void buildCable(qv::GameObject& cable) {
    CableCtrl& ctrl = cable.addComponent<CableCtrl>();
    ctrl.cablePartPrefab = cablePartTemplate();
    ctrl.partPlayDrag = kCablePartDrag;
    ctrl.partPlaySettleDamping = false;

    qv::GameObject& nearAnchor = cable.createChild("CablePosStart");
    // Its joint reach (the parts' connected anchor, local +y) points along the cable.
    nearAnchor.transform().setLocalEulerAngles(qv::Vec3(90, 0, 0));
    qv::Rigidbody& a = nearAnchor.addComponent<qv::Rigidbody>();
    a.setKinematic(true);
    a.setLayer(kLayerCable);

    qv::GameObject& farAnchor = cable.createChild("CablePosEnd");
    qv::Rigidbody& b = farAnchor.addComponent<qv::Rigidbody>();
    b.setKinematic(true);
    b.setLayer(kLayerCable);
    farAnchor.addComponent<qv::ConfigurableJoint>().setAnchor(qv::Vec3(0, 0, kFarAnchorReach));
    ctrl.cablePos = {&nearAnchor, &farAnchor};
}
