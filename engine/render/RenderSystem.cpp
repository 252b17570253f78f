#include "engine/render/RenderSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Frustum.h"
#include "engine/render/Image.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"

#include <algorithm>

namespace qv {

void RenderSystem::frameStep(float) {
    if (backendAttached_ || captures_.empty()) return;
    // Headless there is no picture to take: the file still appears, plain in
    // the sky's horizon colour at the screen's size, and the log says so.
    const Input& in = world_->input();
    Image plain(in.screenWidth(), in.screenHeight(), settings_.sky.horizon);
    for (const Capture& c : captures_) {
        std::string error;
        if (c.save(plain, error)) {
            world_->log().infof("screen capture (headless, a plain picture): {}", c.where);
        } else {
            world_->log().errorf("screen capture failed: {}", error);
        }
    }
    captures_.clear();
}

void RenderSystem::requestCapture(std::string path) {
    Capture c;
    c.where = path;
    c.save = [path](const Image& picture, std::string& error) {
        return picture.writePng(path, error);
    };
    requestCapture(std::move(c));
}

Camera* RenderSystem::mainCamera() const {
    return world_->findObjectOfType<Camera>();
}

bool RenderSystem::buildFrame(RenderFrame& frame, float aspect) const {
    frame.clear();
    frame.settings = settings_;
    Camera* cam = mainCamera();
    if (cam) {
        frame.camera = cam->view(aspect);
    } else {
        frame.camera = CameraView::make(Vec3(0), Quat(1, 0, 0, 0), 60.0f, 0.3f, 1000.0f, aspect);
    }
    // Only what the camera can see goes to the GPU, each mesh at the detail
    // its distance asks for.
    const Frustum frustum = Frustum::fromViewProjection(frame.camera.viewProjection);
    const Vec3 eye = frame.camera.position;
    // Whether a renderer is findable (active up its whole chain of parents)
    // is asked last, of what is in view: most of a stage is not.
    world_->forEachComponentOfType<MeshRenderer>([&](MeshRenderer& m) {
        if (!m.enabled() || !m.mesh() || !m.gameObject().activeSelf()) return;
        const Mat4 model = m.transform().localToWorldMatrix();
        const Mesh::Sphere local = m.mesh()->boundingSphere();
        const Vec3 center = Vec3(model * Vec4(local.center, 1.0f));
        const float scale = std::max({glm::length(Vec3(model[0])), glm::length(Vec3(model[1])),
                                      glm::length(Vec3(model[2]))});
        const float radius = local.radius * scale;
        if (!frustum.intersectsSphere(center, radius) || !World::isFindable(m)) return;
        const Vec3 lodAt = m.lodOrigin ? Vec3(model * Vec4(*m.lodOrigin, 1.0f)) : center;
        const std::shared_ptr<const Mesh>& mesh =
            m.lods().empty() ? m.mesh() : m.meshAt(glm::length(lodAt - eye));
        if (!mesh) return;
        frame.meshes.push_back({mesh, model, m.material});
        RenderFrame::MeshItem& item = frame.meshes.back();
        // A stand-in has bounds of its own, which the renderer works out.
        if (mesh == m.mesh()) {
            item.center = center;
            item.radius = radius;
        }
        // A fade that cannot reach the mesh would only cost its pixels the
        // early depth test.
        ViewFade& fade = item.material.viewFade;
        if (fade.enabled &&
            !fade.reaches(center, radius, eye, frame.camera.focus, frame.camera.ahead))
            fade.enabled = false;
    });
    // Each line's points go straight into the frame's one list, and back out
    // when the line is out of view.
    std::vector<Vec3>& points = frame.linePoints;
    world_->forEachComponentOfType<LineRenderer>([&](LineRenderer& l) {
        if (!l.enabled() || l.positionCount() < 2 || !l.gameObject().activeSelf()) return;
        const size_t first = points.size();
        l.appendWorldPoints(points);
        Vec3 lo = points[first], hi = points[first];
        for (size_t i = first; i < points.size(); ++i) {
            lo = glm::min(lo, points[i]);
            hi = glm::max(hi, points[i]);
        }
        // The width is in world units whatever the owner's scale.
        if (!frustum.intersectsSphere((lo + hi) * 0.5f, glm::length(hi - lo) * 0.5f + l.width) ||
            !World::isFindable(l)) {
            points.resize(first);
            return;
        }
        frame.lines.push_back({static_cast<uint32_t>(first),
                               static_cast<uint32_t>(points.size() - first), l.width, l.color});
    });
    return cam != nullptr;
}

} // namespace qv
