/*
 * Builds triangle meshes from shapes or raw arrays and edits, merges and checks them. The round
 * solids only describe a profile, which revolve() sweeps into vertices and triangles; the box and
 * the plane fill their arrays directly. Results go in through the setters, each of which replaces
 * one array and bumps the revision, and that in turn outdates the cached bounding sphere. The
 * setters do not compare array sizes, so validate() is the place where a mismatch shows.
 */
#include "engine/render/Mesh.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath> // the platform's own: these only draw or sound; state uses engine/math/Functions.h

namespace qv {

namespace {

constexpr float kPi = 3.14159265358979f;

// One point of a profile turned about the Y axis: distance from the axis,
// height, and the outward normal in the (radial, up) plane.
struct ProfilePoint {
    float r, y, nr, ny;
};

// Turns a profile, listed from top to bottom, about the Y axis. Neighbouring
// points at the same place (a hard edge) are not joined, so each side of the
// edge keeps its own normal.
void revolve(Mesh& mesh, const std::vector<ProfilePoint>& profile, int segments) {
    std::vector<Vec3> pos;
    std::vector<Vec3> nrm;
    std::vector<uint32_t> idx;
    const int cols = segments + 1; // the seam column is doubled
    for (const ProfilePoint& p : profile) {
        for (int j = 0; j < cols; ++j) {
            // The modulo gives the last column angle 0 again, so both seam columns get identical
            // positions. Computing the sine of a full turn instead could leave a hairline gap.
            float phi =
                2.0f * kPi * static_cast<float>(j % segments) / static_cast<float>(segments);
            float c = std::cos(phi), s = std::sin(phi);
            pos.emplace_back(p.r * c, p.y, p.r * s);
            nrm.push_back(glm::normalize(Vec3(p.nr * c, p.ny, p.nr * s)));
        }
    }
    for (size_t k = 0; k + 1 < profile.size(); ++k) {
        const ProfilePoint& top = profile[k];
        const ProfilePoint& bottom = profile[k + 1];
        // The comparison is exact, so a profile must repeat the very same values at a hard edge.
        if (top.r == bottom.r && top.y == bottom.y) continue;
        for (int j = 0; j < segments; ++j) {
            // Vertices lie row by row, `cols` to a row. With 4 segments there are 5 columns, so k
            // = 1, j = 2 gives a = 7, d = 8, b = 12 and c = 13.
            auto a = static_cast<uint32_t>(k * cols + j);
            uint32_t d = a + 1;
            auto b = static_cast<uint32_t>((k + 1) * cols + j);
            uint32_t c = b + 1;
            // Going down the profile and round by increasing angle, (a, d, b)
            // faces outward; skip the triangle that collapses at a pole.
            if (top.r > 0.0f) idx.insert(idx.end(), {a, d, b});
            // At the lower pole b and c coincide, so only the (a, d, b) triangle has any area
            // there.
            if (bottom.r > 0.0f) idx.insert(idx.end(), {d, c, b});
        }
    }
    mesh.setPositions(std::move(pos));
    mesh.setNormals(std::move(nrm));
    mesh.setTriangles(std::move(idx));
}

} // namespace

Mesh Mesh::box(Vec3 size) {
    Vec3 h = size * 0.5f;
    // Each face: outward normal n and two edges u, v with cross(u, v) = n.
    struct Face {
        Vec3 n, u, v;
    };
    const Face faces[6] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}}, {{0, 0, -1}, {0, 1, 0}, {1, 0, 0}},
    };
    std::vector<Vec3> pos, nrm;
    std::vector<uint32_t> idx;
    for (const Face& f : faces) {
        // Every face gets its own four vertices, because corners shared between faces could not
        // hold three different flat normals.
        auto base = static_cast<uint32_t>(pos.size());
        const Vec3 corners[4] = {f.n - f.u - f.v, f.n + f.u - f.v, f.n + f.u + f.v,
                                 f.n - f.u + f.v};
        for (const Vec3& c : corners) {
            // Corners have coordinates of 1 or -1 and are scaled per axis: size (2, 4, 6) gives h
            // = (1, 2, 3), so (1, -1, -1) becomes (1, -2, -3).
            pos.push_back(c * h);
            nrm.push_back(f.n);
        }
        idx.insert(idx.end(), {base, base + 1, base + 2, base, base + 2, base + 3});
    }
    Mesh m;
    m.setPositions(std::move(pos));
    m.setNormals(std::move(nrm));
    m.setTriangles(std::move(idx));
    return m;
}

Mesh Mesh::sphere(float radius, int segments, int rings) {
    // Three segments are the fewest that enclose a volume, and two rings give one row between the
    // poles.
    segments = std::max(3, segments);
    rings = std::max(2, rings);
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= rings; ++i) {
        float theta = kPi * static_cast<float>(i) / static_cast<float>(rings);
        // The float sine of kPi is not reliably zero. Forcing it puts the bottom row exactly on
        // the axis, where revolve() can recognise the pole. The pair (s, c) is also the outward
        // normal, since the profile is a circle about the origin.
        float s = i == rings ? 0.0f : std::sin(theta), c = std::cos(theta);
        profile.push_back({radius * s, radius * c, s, c});
    }
    Mesh m;
    revolve(m, profile, segments);
    return m;
}

Mesh Mesh::capsule(float radius, float height, int segments, int capRings) {
    segments = std::max(3, segments);
    capRings = std::max(1, capRings);
    // Height 2 with radius 0.5 leaves half = 0.5. A height below 2 * radius is clamped to 0, so
    // the result is a sphere of the full radius, taller than asked.
    float half = std::max(0.0f, height * 0.5f - radius); // half the straight part
    std::vector<ProfilePoint> profile;
    for (int i = 0; i <= capRings; ++i) {
        float a = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(capRings);
        // Exact at the rim, so that with no straight part the two rims
        // coincide and are not joined by a sliver.
        float s = i == capRings ? 1.0f : std::sin(a), c = i == capRings ? 0.0f : std::cos(a);
        profile.push_back({radius * s, half + radius * c, s, c});
    }
    // The lower cap runs from rim to pole, continuing the top-to-bottom order. No separate wall is
    // needed: revolve() joins the last point of the upper cap to the first point here, and that
    // band is the straight part.
    for (int i = 0; i <= capRings; ++i) {
        float a = 0.5f * kPi * static_cast<float>(i) / static_cast<float>(capRings);
        // The mirror case of the upper cap: here the last point is the pole, so its radius is
        // forced to exactly 0.
        float s = i == capRings ? 0.0f : std::cos(a), c = std::sin(a);
        profile.push_back({radius * s, -half - radius * c, s, -c});
    }
    Mesh m;
    revolve(m, profile, segments);
    return m;
}

Mesh Mesh::cylinder(float radius, float height, int segments) {
    segments = std::max(3, segments);
    float h = height * 0.5f;
    Mesh m;
    // Each rim is listed twice, once with the cap's normal and once with the wall's, which keeps
    // the edge sharp. The two centre points have radius 0, so each cap becomes a fan.
    revolve(m,
            {{0, h, 0, 1},
             {radius, h, 0, 1},
             {radius, h, 1, 0},
             {radius, -h, 1, 0},
             {radius, -h, 0, -1},
             {0, -h, 0, -1}},
            segments);
    return m;
}

Mesh Mesh::plane(Vec2 size, int subdivisions) {
    subdivisions = std::max(1, subdivisions);
    // Vertices per side, one more than the cells: 2 subdivisions make 3 * 3 = 9 vertices and 8
    // triangles.
    const int n = subdivisions + 1;
    std::vector<Vec3> pos, nrm;
    std::vector<uint32_t> idx;
    for (int iz = 0; iz < n; ++iz) {
        for (int ix = 0; ix < n; ++ix) {
            // Maps the index to -0.5..0.5 of the extent, so size.x = 10 with one subdivision gives
            // -5 and 5.
            float x = (static_cast<float>(ix) / static_cast<float>(subdivisions) - 0.5f) * size.x;
            float z = (static_cast<float>(iz) / static_cast<float>(subdivisions) - 0.5f) * size.y;
            pos.emplace_back(x, 0.0f, z);
            nrm.emplace_back(0, 1, 0);
        }
    }
    for (int iz = 0; iz < subdivisions; ++iz) {
        for (int ix = 0; ix < subdivisions; ++ix) {
            auto a = static_cast<uint32_t>(iz * n + ix);
            uint32_t b = a + 1;                        // +x
            auto d = static_cast<uint32_t>(a + n);     // +z
            uint32_t c = d + 1;                        // +x +z
            idx.insert(idx.end(), {a, d, c, a, c, b}); // cross(+z, +x) = +y
        }
    }
    Mesh m;
    m.setPositions(std::move(pos));
    m.setNormals(std::move(nrm));
    m.setTriangles(std::move(idx));
    return m;
}

Mesh Mesh::fromData(std::vector<Vec3> positions, std::vector<uint32_t> indices,
                    std::vector<Vec3> normals, std::vector<Color> colors) {
    Mesh m;
    m.setPositions(std::move(positions));
    m.setTriangles(std::move(indices));
    m.setColors(std::move(colors));
    // Positions and indices must already be set here, because recalculateNormals() reads both.
    if (normals.empty()) {
        m.recalculateNormals();
    } else {
        m.setNormals(std::move(normals));
    }
    return m;
}

// Leaves the other arrays as they are; after a change in vertex count the normals, colours and
// indices have to be replaced too.
void Mesh::setPositions(std::vector<Vec3> p) {
    positions_ = std::move(p);
    touch();
}

void Mesh::setNormals(std::vector<Vec3> n) {
    normals_ = std::move(n);
    touch();
}

void Mesh::setColors(std::vector<Color> c) {
    colors_ = std::move(c);
    touch();
}

void Mesh::setTriangles(std::vector<uint32_t> indices) {
    indices_ = std::move(indices);
    touch();
}

void Mesh::recalculateNormals() {
    std::vector<Vec3> n(positions_.size(), Vec3(0));
    // Written as t + 2 < size so that an empty list does not wrap below zero and a trailing
    // incomplete triangle is ignored.
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
        uint32_t a = indices_[t], b = indices_[t + 1], c = indices_[t + 2];
        if (a >= positions_.size() || b >= positions_.size() || c >= positions_.size()) continue;
        // The cross product's length is twice the area: bigger faces weigh more.
        Vec3 f = glm::cross(positions_[b] - positions_[a], positions_[c] - positions_[a]);
        // Smoothing happens only through shared indices; vertices that merely lie at the same
        // place, as on a box edge, keep separate normals.
        n[a] += f;
        n[b] += f;
        n[c] += f;
    }
    for (Vec3& v : n) {
        float len = glm::length(v);
        // A vertex that no triangle uses, or whose face normals cancel out, gets straight up
        // instead of a division by zero.
        v = len > 1e-20f ? v / len : Vec3(0, 1, 0);
    }
    setNormals(std::move(n));
}

void Mesh::setColor(Color c) {
    // Sized by the current vertex count, so positions must be set first.
    setColors(std::vector<Color>(positions_.size(), c));
}

void Mesh::append(const Mesh& other, const Mat4& transform, Color tint) {
    // Taken before any vertex is added, since the new indices are shifted by it: with 24 vertices
    // present, index 3 of `other` becomes 27. `other` must be a different mesh, because its count
    // is reread while these arrays grow.
    const auto base = static_cast<uint32_t>(positions_.size());
    const bool hadColors = !colors_.empty();
    const bool wantColors = hadColors || !other.colors_.empty() || tint != Color{1, 1, 1, 1};
    // Earlier vertices are filled with white, which changes nothing when multiplied with the
    // material colour. When neither mesh has colours and the tint is white, the array stays empty.
    if (wantColors && !hadColors) colors_.assign(positions_.size(), Color{1, 1, 1, 1});
    // The inverse transpose keeps normals at right angles to a surface scaled unevenly: under
    // scale (2, 1, 1) the normal (1, 1, 0) turns into (0.5, 1, 0) before normalizing. The
    // transform's 3x3 part must be invertible.
    glm::mat3 normalMat = glm::transpose(glm::inverse(glm::mat3(transform)));
    for (int i = 0; i < other.vertexCount(); ++i) {
        positions_.push_back(Vec3(transform * Vec4(other.positions_[i], 1.0f)));
        Vec3 n = i < static_cast<int>(other.normals_.size()) ? other.normals_[i] : Vec3(0, 1, 0);
        Vec3 tn = normalMat * n;
        float len = glm::length(tn);
        // Adds one normal per new vertex without filling in earlier ones, so this mesh should
        // already have a full set.
        normals_.push_back(len > 1e-20f ? tn / len : Vec3(0, 1, 0));
        if (wantColors) {
            colors_.push_back(i < static_cast<int>(other.colors_.size()) ? other.colors_[i] : tint);
        }
    }
    // A mirroring transform turns the faces inside out; swap the winding back.
    const bool mirrored = glm::determinant(glm::mat3(transform)) < 0.0f;
    for (size_t t = 0; t + 2 < other.indices_.size(); t += 3) {
        uint32_t a = other.indices_[t], b = other.indices_[t + 1], c = other.indices_[t + 2];
        if (mirrored) std::swap(b, c);
        indices_.insert(indices_.end(), {base + a, base + b, base + c});
    }
    touch();
}

Mesh Mesh::flatShaded() const {
    std::vector<Vec3> pos, nrm;
    std::vector<Color> col;
    std::vector<uint32_t> idx;
    // Colours are looked up by position index below, so they are carried over only when the counts
    // match.
    const bool hasColors = colors_.size() == positions_.size() && !colors_.empty();
    for (size_t t = 0; t + 2 < indices_.size(); t += 3) {
        uint32_t v[3] = {indices_[t], indices_[t + 1], indices_[t + 2]};
        if (v[0] >= positions_.size() || v[1] >= positions_.size() || v[2] >= positions_.size())
            continue;
        Vec3 f =
            glm::cross(positions_[v[1]] - positions_[v[0]], positions_[v[2]] - positions_[v[0]]);
        float len = glm::length(f);
        Vec3 n = len > 1e-20f ? f / len : Vec3(0, 1, 0);
        for (uint32_t k : v) {
            // No vertex is shared any more, so the indices simply count up: a box of 12 triangles
            // goes from 24 vertices to 36. Vertices that no triangle uses are dropped, and the old
            // normals are not consulted.
            idx.push_back(static_cast<uint32_t>(pos.size()));
            pos.push_back(positions_[k]);
            nrm.push_back(n);
            if (hasColors) col.push_back(colors_[k]);
        }
    }
    Mesh m;
    m.setPositions(std::move(pos));
    m.setNormals(std::move(nrm));
    m.setColors(std::move(col));
    m.setTriangles(std::move(idx));
    return m;
}

Mesh::Sphere Mesh::boundingSphere() const {
    // The stored revision starts at 0 and the mesh's own at 1, so the first call always computes.
    // Anything that changes positions must call touch(), or the old sphere is returned.
    if (sphereRevision_ != revision_) {
        Sphere s;
        s.center = (boundsMin() + boundsMax()) * 0.5f;
        float r2 = 0.0f;
        for (const Vec3& p : positions_) {
            Vec3 d = p - s.center;
            // Compares squared distances and takes a single root at the end. For a unit box the
            // result is sqrt(0.75), about 0.866.
            r2 = std::max(r2, glm::dot(d, d));
        }
        s.radius = std::sqrt(r2);
        sphere_ = s;
        sphereRevision_ = revision_;
    }
    return sphere_;
}

Vec3 Mesh::boundsMin() const {
    if (positions_.empty()) return Vec3(0);
    // Starts from a real vertex rather than zero, which would pull the origin into the bounds of a
    // mesh lying away from it.
    Vec3 r = positions_[0];
    for (const Vec3& p : positions_)
        r = glm::min(r, p);
    return r;
}

Vec3 Mesh::boundsMax() const {
    if (positions_.empty()) return Vec3(0);
    Vec3 r = positions_[0];
    for (const Vec3& p : positions_)
        r = glm::max(r, p);
    return r;
}

// Stops at the first problem and leaves `error` alone on success. Normals are required and colours
// optional; a mesh with no data at all passes.
bool Mesh::validate(std::string& error) const {
    if (normals_.size() != positions_.size()) {
        error =
            fmt::format("mesh has {} normals for {} vertices", normals_.size(), positions_.size());
        return false;
    }
    if (!colors_.empty() && colors_.size() != positions_.size()) {
        error =
            fmt::format("mesh has {} colours for {} vertices", colors_.size(), positions_.size());
        return false;
    }
    if (indices_.size() % 3 != 0) {
        error = fmt::format("mesh index count {} is not a multiple of 3", indices_.size());
        return false;
    }
    for (uint32_t i : indices_) {
        if (i >= positions_.size()) {
            error =
                fmt::format("mesh index {} is out of range ({} vertices)", i, positions_.size());
            return false;
        }
    }
    // Only positions are tested for finite values; normals and colours are checked by count alone.
    for (const Vec3& p : positions_) {
        if (!math::isFinite(p)) {
            error = "mesh has a vertex that is not a finite number";
            return false;
        }
    }
    return true;
}

} // namespace qv
