/*
 * Checks how LineRibbon::build turns a polyline into a strip of triangles turned toward an eye
 * point, and what it does when the points or the width leave no line to draw.
 */
#include "engine/render/LineRibbon.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(LineRibbon, StripIsAsWideAsAskedAndFacesTheEye) {
    std::vector<LineRibbon::Vertex> v;
    std::vector<uint32_t> idx;
    const std::vector<Vec3> pts = {{-2, 1, 5}, {0, 0.5f, 5}, {2, 1, 5}};
    const Vec3 eye(0, 0.5f, -5);
    LineRibbon::build(pts, 0.2f, Color{1, 0, 0, 1}, eye, v, idx);
    // Two vertices per point, one on each side: 3 points make 6. The 2 segments take 2 triangles
    // each, so 2 * 2 * 3 = 12 indices.
    ASSERT_EQ(v.size(), 6u);
    ASSERT_EQ(idx.size(), 12u);
    for (size_t i = 0; i < pts.size(); ++i) {
        Vec3 l = v[2 * i].position, r = v[2 * i + 1].position;
        EXPECT_NEAR(glm::length(r - l), 0.2f, 1e-5f);
        // Centred on the point, across the direction to the eye.
        EXPECT_NEAR(glm::length((l + r) * 0.5f - pts[i]), 0.0f, 1e-5f);
        EXPECT_NEAR(glm::dot(glm::normalize(r - l), glm::normalize(eye - pts[i])), 0.0f, 1e-4f);
    }
    for (uint32_t k : idx)
        EXPECT_LT(k, v.size());
}

TEST(LineRibbon, RepeatedPointsAndTooShortLinesAreHandled) {
    std::vector<LineRibbon::Vertex> v;
    std::vector<uint32_t> idx;
    // One point, two equal points and a zero width: none of them has an area to draw.
    LineRibbon::build({{0, 0, 0}}, 0.1f, Color{}, Vec3(0, 0, -1), v, idx);
    LineRibbon::build({{0, 0, 0}, {0, 0, 0}}, 0.1f, Color{}, Vec3(0, 0, -1), v, idx);
    LineRibbon::build({{0, 0, 0}, {1, 0, 0}}, 0.0f, Color{}, Vec3(0, 0, -1), v, idx);
    EXPECT_TRUE(v.empty());
    EXPECT_TRUE(idx.empty());

    // A doubled point is dropped; looking straight down the line still gives a strip.
    LineRibbon::build({{0, 0, 0}, {0, 0, 0}, {0, 0, 1}, {0, 0, 2}}, 0.1f, Color{}, Vec3(0, 0, -3),
                      v, idx);
    // Three distinct points are left of the four, at two vertices each.
    ASSERT_EQ(v.size(), 6u);
    for (const auto& x : v)
        EXPECT_TRUE(math::isFinite(x.position));
    EXPECT_NEAR(glm::length(v[1].position - v[0].position), 0.1f, 1e-5f);
}
