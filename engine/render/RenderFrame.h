#pragma once
// Everything the renderer needs for one 3D frame, gathered from the world by
// whoever drives the frame. Plain data: it can be built and inspected without
// a GPU.
#include "engine/math/Math.h"
#include "engine/render/CameraView.h"
#include "engine/render/Material.h"
#include "engine/render/Mesh.h"
#include "engine/render/RenderSettings.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

namespace qv {

struct RenderFrame {
    struct MeshItem {
        std::shared_ptr<const Mesh> mesh;
        Mat4 model{1.0f}; // local -> world
        Material material;
        // The world-space sphere the mesh was culled by (radius < 0: not
        // worked out; the renderer then works it out itself).
        Vec3 center{0};
        float radius = -1.0f;
    };
    struct LineItem {
        uint32_t first = 0, count = 0; // into linePoints
        float width = 0.1f;
        Color color{1, 1, 1, 1};
    };

    CameraView camera;
    RenderSettings settings;
    std::vector<MeshItem> meshes;
    std::vector<LineItem> lines;
    std::vector<Vec3> linePoints; // world space, every line's points one after another

    // A line's points, world space.
    std::span<const Vec3> points(const LineItem& l) const {
        return std::span<const Vec3>(linePoints).subspan(l.first, l.count);
    }
    void addLine(std::span<const Vec3> pts, float width, Color color) {
        lines.push_back({static_cast<uint32_t>(linePoints.size()),
                         static_cast<uint32_t>(pts.size()), width, color});
        linePoints.insert(linePoints.end(), pts.begin(), pts.end());
    }

    // Empties the lists but keeps their room: a frame is gathered every frame.
    void clear() {
        meshes.clear();
        lines.clear();
        linePoints.clear();
    }
};

} // namespace qv
