#pragma once
// A triangle mesh in CPU memory: positions, normals, optional per-vertex
// colours and a triangle index list. Meshes are built in code (the generators
// below, or a template that appends parts) and shared between renderers
// through std::shared_ptr<const Mesh>; the renderer uploads a mesh once and
// again only after it changed.
//
// Winding: for a triangle (a, b, c), cross(b - a, c - a) points out of the
// front face. In our left-handed world that reads clockwise when the face is
// seen from the front.
#include "engine/math/Math.h"

#include <cstdint>
#include <string>
#include <vector>

namespace qv {

class Mesh {
public:
    Mesh() = default;

    // --- generators (all centred on the origin, +Y up) ---
    // Box with the given edge lengths; flat faces, 24 vertices.
    static Mesh box(Vec3 size = Vec3(1, 1, 1));
    // UV sphere. `segments` around the vertical axis, `rings` from pole to pole.
    static Mesh sphere(float radius = 0.5f, int segments = 16, int rings = 10);
    // Capsule standing on +Y: total `height` tip to tip (at least 2 * radius).
    static Mesh capsule(float radius = 0.5f, float height = 2.0f, int segments = 12,
                        int capRings = 4);
    // Closed cylinder standing on +Y.
    static Mesh cylinder(float radius = 0.5f, float height = 2.0f, int segments = 16);
    // Flat grid in the XZ plane facing +Y, `size` = (x extent, z extent).
    static Mesh plane(Vec2 size = Vec2(10, 10), int subdivisions = 1);
    // Any mesh: normals are computed when `normals` is empty.
    static Mesh fromData(std::vector<Vec3> positions, std::vector<uint32_t> indices,
                         std::vector<Vec3> normals = {}, std::vector<Color> colors = {});

    // --- data ---
    const std::vector<Vec3>& positions() const { return positions_; }
    const std::vector<Vec3>& normals() const { return normals_; }
    // Empty, or one colour per vertex (multiplied with the material colour).
    const std::vector<Color>& colors() const { return colors_; }
    // Three indices per triangle.
    const std::vector<uint32_t>& triangles() const { return indices_; }

    int vertexCount() const { return static_cast<int>(positions_.size()); }
    int triangleCount() const { return static_cast<int>(indices_.size() / 3); }

    void setPositions(std::vector<Vec3> p);
    void setNormals(std::vector<Vec3> n);
    void setColors(std::vector<Color> c);
    void setTriangles(std::vector<uint32_t> indices);

    // Smooth normals from the triangles (area-weighted).
    void recalculateNormals();
    // Gives every vertex one colour.
    void setColor(Color c);
    // Appends `other` moved by `transform` (normals follow), for meshes a
    // template assembles from parts. Colours: `other`'s, or `tint` where it has none.
    void append(const Mesh& other, const Mat4& transform = Mat4(1.0f),
                Color tint = Color{1, 1, 1, 1});
    // The faceted look: every triangle gets its own three vertices and its
    // face normal.
    Mesh flatShaded() const;

    // Axis-aligned bounds of the positions (both zero when empty).
    Vec3 boundsMin() const;
    Vec3 boundsMax() const;
    // A sphere around every position (centred on the bounds), kept until the
    // mesh changes: what the renderer culls and picks detail levels by.
    struct Sphere {
        Vec3 center{0};
        float radius = 0.0f;
    };
    Sphere boundingSphere() const;

    // Checks that the arrays agree with each other; `error` says what is wrong.
    bool validate(std::string& error) const;

    // Bumped by every change; the renderer re-uploads when it moves.
    uint64_t revision() const { return revision_; }

private:
    void touch() { ++revision_; }

    std::vector<Vec3> positions_;
    std::vector<Vec3> normals_;
    std::vector<Color> colors_;
    std::vector<uint32_t> indices_;
    uint64_t revision_ = 1;
    mutable uint64_t sphereRevision_ = 0;
    mutable Sphere sphere_;
};

} // namespace qv
