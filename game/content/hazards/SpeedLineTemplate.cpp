#include "game/content/hazards/SpeedLineTemplate.h"

#include "engine/core/GameObject.h"
#include "engine/render/MeshRenderer.h"

#include <memory>
#include <vector>

namespace {

// The overlay's root sits on the camera and places the pieces 0.2 to 0.7
// units out along the travel; the wedge lies a little further out still, so
// that none of it falls in front of the camera's near clip plane (0.3).
constexpr float kDepth = 0.25f;
constexpr float kInner = 0.18f;     // tip, distance from the axis: keeps the middle clear
constexpr float kOuter = 2.2f;      // far end, well outside the view
constexpr float kHalfWidth = 0.03f; // at the far end

std::shared_ptr<const qv::Mesh> wedge() {
    std::vector<qv::Vec3> p = {
        {kInner, 0, kDepth}, {kOuter, kHalfWidth, kDepth}, {kOuter, -kHalfWidth, kDepth}};
    return std::make_shared<const qv::Mesh>(qv::Mesh::fromData(std::move(p), {0, 1, 2}));
}

} // namespace

qv::Template speedLineTemplate() {
    std::shared_ptr<const qv::Mesh> mesh = wedge();
    return qv::Template{"SyuchusenPart", [mesh](qv::GameObject& root) {
                            qv::Material m;
                            m.baseColor = qv::Color{1, 1, 1, 0.6f};
                            m.unlit = true;
                            m.doubleSided = true;
                            root.addComponent<qv::MeshRenderer>(mesh, m);
                        }};
}
