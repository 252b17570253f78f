/*
 * Tests the mesh generators, the operations that change a mesh and the validation that rejects bad
 * data. Winding is judged by geometry, not by fixed index lists: for a triangle a, b, c, cross(b -
 * a, c - a) has to point out of the solid, or up for the plane. The generated solids run through
 * one table and a shared helper, while planes, appended parts and broken data have tests of their
 * own.
 */
#include "engine/render/Mesh.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

using namespace qv;

namespace {

// One row of the generator table. The mesh is built by make inside the loop, and its bounds must
// match min and max on each axis.
struct Generated {
    const char* name;
    std::function<Mesh()> make;
    Vec3 min, max; // expected bounds
};

// Every triangle of a closed convex mesh around the origin must face away
// from the centre, and every normal must point outward too.
void expectFacesOutward(const Mesh& m, const char* name) {
    const auto& p = m.positions();
    const auto& t = m.triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
        Vec3 a = p[t[i]], b = p[t[i + 1]], c = p[t[i + 2]];
        Vec3 face = glm::cross(b - a, c - a);
        Vec3 centroid = (a + b + c) / 3.0f;
        // A triangle without area has no direction to test, so it fails here first. ASSERT only
        // leaves this helper; the caller still goes on to its bounds checks.
        ASSERT_GT(glm::length(face), 1e-8f) << name << ": degenerate triangle " << i / 3;
        ASSERT_GT(glm::dot(face, centroid), 0.0f) << name << ": triangle " << i / 3 << " faces in";
    }
    for (int i = 0; i < m.vertexCount(); ++i) {
        EXPECT_NEAR(glm::length(m.normals()[i]), 1.0f, 1e-4f) << name;
        EXPECT_GE(glm::dot(m.normals()[i], p[i]), -1e-5f)
            << name << ": normal " << i << " points in";
    }
}

} // namespace

TEST(Mesh, GeneratorsAreClosedOutwardFacingAndSizedAsAsked) {
    // A capsule's second number is its whole height, caps included: 3.0 gives y from -1.5 to 1.5.
    // The height never drops below the diameter, so 0.2 with radius 0.5 still spans -0.5 to 0.5.
    const Generated cases[] = {
        {"box", [] { return Mesh::box(Vec3(2, 1, 4)); }, {-1, -0.5f, -2}, {1, 0.5f, 2}},
        {"sphere",
         [] { return Mesh::sphere(0.5f, 16, 10); },
         {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f}},
        {"capsule",
         [] { return Mesh::capsule(0.5f, 3.0f, 12, 4); },
         {-0.5f, -1.5f, -0.5f},
         {0.5f, 1.5f, 0.5f}},
        {"short capsule",
         [] { return Mesh::capsule(0.5f, 0.2f, 8, 3); },
         {-0.5f, -0.5f, -0.5f},
         {0.5f, 0.5f, 0.5f}},
        {"cylinder",
         [] { return Mesh::cylinder(0.5f, 2.0f, 12); },
         {-0.5f, -1, -0.5f},
         {0.5f, 1, 0.5f}},
        {"flat sphere",
         [] { return Mesh::sphere(1.0f, 8, 6).flatShaded(); },
         {-1, -1, -1},
         {1, 1, 1}},
    };
    for (const Generated& g : cases) {
        Mesh m = g.make();
        std::string error;
        // Must hold before the helper runs, which uses the triangle indices to look up positions
        // and steps through them in threes.
        ASSERT_TRUE(m.validate(error)) << g.name << ": " << error;
        EXPECT_EQ(m.triangles().size() % 3, 0u) << g.name;
        EXPECT_EQ(m.triangleCount() * 3, static_cast<int>(m.triangles().size())) << g.name;
        expectFacesOutward(m, g.name);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(m.boundsMin()[k], g.min[k], 1e-4f) << g.name << " axis " << k;
            EXPECT_NEAR(m.boundsMax()[k], g.max[k], 1e-4f) << g.name << " axis " << k;
        }
    }
}

TEST(Mesh, CountsAndThePlaneFacingUp) {
    Mesh box = Mesh::box();
    // Faces don't share corners, since each needs its own normal there: 6 * 4 = 24 vertices, and 6
    // * 2 = 12 triangles.
    EXPECT_EQ(box.vertexCount(), 24);
    EXPECT_EQ(box.triangleCount(), 12);

    Mesh plane = Mesh::plane(Vec2(4, 2), 3);
    // Three cells a side: 4 * 4 = 16 vertices and 3 * 3 * 2 = 18 triangles.
    EXPECT_EQ(plane.vertexCount(), 16);
    EXPECT_EQ(plane.triangleCount(), 18);
    const auto& p = plane.positions();
    const auto& t = plane.triangles();
    for (size_t i = 0; i < t.size(); i += 3) {
        Vec3 n = glm::cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]);
        EXPECT_GT(n.y, 0.0f);
    }
    EXPECT_FLOAT_EQ(plane.boundsMax().x, 2.0f);
    EXPECT_FLOAT_EQ(plane.boundsMax().z, 1.0f);

    Mesh flat = Mesh::sphere(1, 6, 4).flatShaded();
    EXPECT_EQ(flat.vertexCount(), flat.triangleCount() * 3);
}

TEST(Mesh, AppendMovesPartsAndKeepsThemOutwardEvenWhenMirrored) {
    Mesh assembled;
    assembled.append(Mesh::box(), glm::translate(Mat4(1.0f), Vec3(5, 0, 0)), Color{1, 0, 0, 1});
    // A mirrored part (negative scale) would turn inside out without the winding swap.
    assembled.append(Mesh::box(), glm::scale(Mat4(1.0f), Vec3(-1, 1, 1)));
    EXPECT_EQ(assembled.vertexCount(), 48);
    EXPECT_EQ(assembled.triangleCount(), 24);
    ASSERT_EQ(assembled.colors().size(), 48u);
    EXPECT_EQ(assembled.colors()[0], (Color{1, 0, 0, 1}));
    // The second append names no colour, and its vertices come out white.
    EXPECT_EQ(assembled.colors()[47], (Color{1, 1, 1, 1}));
    EXPECT_FLOAT_EQ(assembled.boundsMax().x, 5.5f);

    const auto& p = assembled.positions();
    const auto& t = assembled.triangles();
    // The first box took 12 * 3 = 36 indices and vertices 0 to 23.
    for (size_t i = 36; i < t.size(); i += 3) { // the mirrored box, centred on the origin
        Vec3 face = glm::cross(p[t[i + 1]] - p[t[i]], p[t[i + 2]] - p[t[i]]);
        // The sum of the corners is three times the centroid; only the sign matters.
        EXPECT_GT(glm::dot(face, p[t[i]] + p[t[i + 1]] + p[t[i + 2]]), 0.0f);
    }
    for (int i = 24; i < 48; ++i)
        EXPECT_GT(glm::dot(assembled.normals()[i], p[i]), 0.0f) << "normal " << i;
}

TEST(Mesh, ValidateNamesWhatIsWrongAndEveryChangeMovesTheRevision) {
    std::string error;
    Mesh bad = Mesh::fromData({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 7});
    EXPECT_FALSE(bad.validate(error));
    EXPECT_NE(error.find("index 7"), std::string::npos) << error;

    Mesh odd = Mesh::fromData({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1});
    EXPECT_FALSE(odd.validate(error));

    Mesh colours = Mesh::box();
    // One colour for 24 vertices: the counts must agree.
    colours.setColors({Color{}});
    EXPECT_FALSE(colours.validate(error));
    EXPECT_NE(error.find("colours"), std::string::npos) << error;

    Mesh m = Mesh::fromData({{0, 0, 0}, {0, 1, 0}, {1, 0, 0}}, {0, 1, 2});
    EXPECT_TRUE(m.validate(error));
    // Computed normals follow the winding: cross(b - a, c - a) = -Z here.
    EXPECT_NEAR(m.normals()[0].z, -1.0f, 1e-6f);
    uint64_t r = m.revision();
    m.setColor(Color{0, 1, 0, 1});
    EXPECT_GT(m.revision(), r);
}
