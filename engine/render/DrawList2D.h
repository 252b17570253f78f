#pragma once
// What the 2D pass draws on top of the 3D frame: textured, coloured triangles
// in drawable pixels with the origin at the bottom left and y growing upward
// (the engine's screen convention). The UI fills one list per frame; the
// renderer draws it in order, so later triangles cover earlier ones.
#include "engine/math/Math.h"
#include "engine/render/Image.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace qv {

class DrawList2D {
public:
    struct Vertex {
        Vec2 pos;
        Vec2 uv;
        Color color;
    };
    // A run of triangles sharing one texture; no texture means plain colour.
    struct Command {
        std::shared_ptr<const Image> texture;
        uint32_t firstIndex = 0;
        uint32_t indexCount = 0;
    };

    void clear();
    bool empty() const { return indices_.empty(); }

    // Appends triangles; `indices` count from the first of `vertices`.
    void add(const Vertex* vertices, size_t vertexCount, const uint32_t* indices, size_t indexCount,
             const std::shared_ptr<const Image>& texture = nullptr);
    // Axis-aligned quad from (x0, y0) to (x1, y1) with texture corners uv0 / uv1
    // (uv0 at (x0, y0)).
    void addQuad(Vec2 p0, Vec2 p1, Color color,
                 const std::shared_ptr<const Image>& texture = nullptr, Vec2 uv0 = Vec2(0, 0),
                 Vec2 uv1 = Vec2(1, 1));

    const std::vector<Vertex>& vertices() const { return vertices_; }
    const std::vector<uint32_t>& indices() const { return indices_; }
    const std::vector<Command>& commands() const { return commands_; }

private:
    std::vector<Vertex> vertices_;
    std::vector<uint32_t> indices_;
    std::vector<Command> commands_;
};

} // namespace qv
