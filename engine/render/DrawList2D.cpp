/*
 * Gathers triangles into one vertex array and one index array, cut into commands that each cover a
 * run of indices with one texture. Append order is kept, so a texture that returns after another
 * one opens a new command.
 */
#include "engine/render/DrawList2D.h"

namespace qv {

void DrawList2D::clear() {
    vertices_.clear();
    indices_.clear();
    commands_.clear();
}

void DrawList2D::add(const Vertex* vertices, size_t vertexCount, const uint32_t* indices,
                     size_t indexCount, const std::shared_ptr<const Image>& texture) {
    if (vertexCount == 0 || indexCount < 3) return;
    const auto base = static_cast<uint32_t>(vertices_.size());
    vertices_.insert(vertices_.end(), vertices, vertices + vertexCount);
    // The new command starts at the current index count, so it must be opened before this call's
    // indices go in.
    if (commands_.empty() || commands_.back().texture != texture) {
        commands_.push_back(Command{texture, static_cast<uint32_t>(indices_.size()), 0});
    }
    // Indices that complete no triangle are dropped: of 8, the first 6 are kept.
    size_t whole = indexCount - indexCount % 3;
    for (size_t i = 0; i < whole; ++i) {
        // An index past the vertices given would read another shape's data.
        uint32_t k = indices[i] < vertexCount ? indices[i] : 0;
        // With 4 vertices already stored, index 2 becomes 6.
        indices_.push_back(base + k);
    }
    commands_.back().indexCount += static_cast<uint32_t>(whole);
}

void DrawList2D::addQuad(Vec2 p0, Vec2 p1, Color color, const std::shared_ptr<const Image>& texture,
                         Vec2 uv0, Vec2 uv1) {
    const Vertex v[4] = {{p0, uv0, color},
                         {{p1.x, p0.y}, {uv1.x, uv0.y}, color},
                         {p1, uv1, color},
                         {{p0.x, p1.y}, {uv0.x, uv1.y}, color}};
    const uint32_t idx[6] = {0, 1, 2, 0, 2, 3};
    add(v, 4, idx, 6, texture);
}

} // namespace qv
