#pragma once
// Everything the renderer needs for one 3D frame, gathered from the world by
// whoever drives the frame. Plain data: it can be built and inspected without
// a GPU.
#include "engine/math/Math.h"
#include "engine/render/CameraView.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"

#include <memory>
#include <vector>

namespace qv {

struct RenderFrame {
    struct MeshItem {
        std::shared_ptr<const Mesh> mesh;
        Mat4 model{1.0f}; // local -> world
        Material material;
    };
    struct LineItem {
        std::vector<Vec3> points; // world space
        float width = 0.1f;
        Color color{1, 1, 1, 1};
    };

    CameraView camera;
    RenderSettings settings;
    std::vector<MeshItem> meshes;
    std::vector<LineItem> lines;

    void clear() {
        meshes.clear();
        lines.clear();
    }
};

} // namespace qv
