#include "engine/render/CameraView.h"

#include <gtest/gtest.h>

using namespace qv;

// The world is left-handed: +X right, +Y up, +Z forward, and a camera looks
// along its own +Z. These are the facts the renderer's conversion must keep.
TEST(CameraView, LeftHandedWorldLandsTheRightWayUpOnScreen) {
    const float w = 540, h = 960;
    CameraView v = CameraView::make(Vec3(0), Quat(1, 0, 0, 0), 60, 0.3f, 1000, w / h);

    Vec3 ahead = v.worldToScreen(Vec3(0, 0, 10), w, h);
    EXPECT_NEAR(ahead.x, w / 2, 1e-3f);
    EXPECT_NEAR(ahead.y, h / 2, 1e-3f);
    EXPECT_GT(ahead.z, 0.0f);
    EXPECT_LT(ahead.z, 1.0f);

    EXPECT_GT(v.worldToScreen(Vec3(1, 0, 10), w, h).x, w / 2);   // right is right
    EXPECT_GT(v.worldToScreen(Vec3(0, 1, 10), w, h).y, h / 2);   // up is up (y up)
    EXPECT_GT(v.worldToScreen(Vec3(0, 0, 20), w, h).z, ahead.z); // farther is deeper
    Vec3 behind = v.worldToScreen(Vec3(0, 0, -10), w, h);
    EXPECT_FALSE(behind.z >= 0.0f && behind.z <= 1.0f);

    // Turned +90 about Y the camera faces +X; +X is then straight ahead and
    // +Z (its old forward) is on its left.
    CameraView turned = CameraView::make(Vec3(0), math::euler(0, 90, 0), 60, 0.3f, 1000, w / h);
    Vec3 p = turned.worldToScreen(Vec3(10, 0, 0), w, h);
    EXPECT_NEAR(p.x, w / 2, 1e-2f);
    EXPECT_NEAR(p.y, h / 2, 1e-2f);
    EXPECT_LT(turned.worldToScreen(Vec3(10, 0, 3), w, h).x, w / 2);

    // Clip planes: just inside the near plane is drawn, just beyond far is not.
    EXPECT_LE(v.worldToScreen(Vec3(0, 0, 999), w, h).z, 1.0f);
    EXPECT_GT(v.worldToScreen(Vec3(0, 0, 1001), w, h).z, 1.0f);
}

TEST(CameraView, AFaceTowardTheCameraIsClockwiseOnScreen) {
    // Why the renderer uses glFrontFace(GL_CW): a triangle whose
    // cross(b - a, c - a) points at the camera turns clockwise on screen.
    const float w = 100, h = 100;
    CameraView v = CameraView::make(Vec3(0, 0, -5), Quat(1, 0, 0, 0), 60, 0.1f, 100, 1);
    Vec3 a(0, 0, 0), b(0, 1, 0), c(1, 0, 0);
    ASSERT_LT(glm::cross(b - a, c - a).z, 0.0f); // faces -Z, toward the camera
    Vec3 sa = v.worldToScreen(a, w, h), sb = v.worldToScreen(b, w, h),
         sc = v.worldToScreen(c, w, h);
    float signedArea = (sb.x - sa.x) * (sc.y - sa.y) - (sc.x - sa.x) * (sb.y - sa.y);
    EXPECT_LT(signedArea, 0.0f); // negative in y-up screen space: clockwise
}
