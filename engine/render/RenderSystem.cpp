#include "engine/render/RenderSystem.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"

namespace qv {

void RenderSystem::frameStep(float) {
    if (backendAttached_ || captures_.empty()) return;
    // Headless there is no picture to take: the file still appears, plain in
    // the sky's horizon colour at the screen's size, and the log says so.
    const Input& in = world_->input();
    Image plain(in.screenWidth(), in.screenHeight(), settings_.sky.horizon);
    for (const std::string& path : captures_) {
        std::string error;
        if (plain.writePng(path, error)) {
            world_->log().infof("screen capture (headless, a plain picture): {}", path);
        } else {
            world_->log().errorf("screen capture failed: {}", error);
        }
    }
    captures_.clear();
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
    for (MeshRenderer* m : world_->findObjectsOfType<MeshRenderer>()) {
        if (!m->enabled() || !m->mesh()) continue;
        frame.meshes.push_back({m->mesh(), m->transform().localToWorldMatrix(), m->material});
    }
    for (LineRenderer* l : world_->findObjectsOfType<LineRenderer>()) {
        if (!l->enabled() || l->positionCount() < 2) continue;
        // The width is in world units whatever the owner's scale.
        frame.lines.push_back({l->worldPoints(), l->width, l->color});
    }
    return cam != nullptr;
}

} // namespace qv
