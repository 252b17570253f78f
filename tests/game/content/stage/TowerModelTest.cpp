// The towers' detail levels: each lighter level has fewer triangles and stays
// inside the full tower's bounds (the renderer culls every level by those),
// and the parts drawn near the camera make up the full tower.
#include "game/content/stage/TowerModel.h"

#include <gtest/gtest.h>

namespace {

StageData::Anchor kAnchors[6] = {{2.2f, 14},  {2.6f, 11},  {2.2f, 8},
                                 {-2.2f, 14}, {-2.6f, 11}, {-2.2f, 8}};

void expectLighterAndInside(const qv::Mesh& full, const qv::Mesh& lighter, const char* what) {
    EXPECT_LT(lighter.triangleCount(), full.triangleCount()) << what;
    EXPECT_GT(lighter.triangleCount(), 0) << what;
    const qv::Mesh::Sphere outer = full.boundingSphere();
    for (const qv::Vec3& p : lighter.positions())
        ASSERT_LE(glm::length(p - outer.center), outer.radius + 1e-3f) << what;
    std::string error;
    EXPECT_TRUE(lighter.validate(error)) << what << ": " << error;
}

} // namespace

TEST(TowerModel, LighterLevelsHaveFewerTrianglesWithinTheFullBounds) {
    auto full = towerMesh(kAnchors, 3.0f, TowerDetail::Full);
    auto thin = towerMesh(kAnchors, 3.0f, TowerDetail::Thin);
    auto bare = towerMesh(kAnchors, 3.0f, TowerDetail::Bare);
    expectLighterAndInside(*full, *thin, "thin tower");
    expectLighterAndInside(*thin, *bare, "bare tower");
    // Near, the tower is drawn in parts: together they are the full tower.
    int partTriangles = 0;
    for (const auto& part : towerParts(kAnchors, 3.0f))
        partTriangles += part->triangleCount();
    EXPECT_EQ(partTriangles, full->triangleCount());
    auto strings = insulatorMesh(kAnchors, TowerDetail::Full);
    auto coarse = insulatorMesh(kAnchors, TowerDetail::Thin);
    auto stick = insulatorMesh(kAnchors, TowerDetail::Bare);
    expectLighterAndInside(*strings, *coarse, "coarse insulators");
    expectLighterAndInside(*coarse, *stick, "insulator sticks");
}
