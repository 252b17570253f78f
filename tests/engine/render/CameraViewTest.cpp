#include "engine/render/CameraView.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"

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

// The lens decides only what part of the view reaches the picture: the pose
// stays, a tall screen keeps the horizontal angle of the reference shape, a
// shift moves every point by the same share of the screen, and a focus that
// would leave its box slides the picture just far enough.
TEST(CameraLens, KeepsTheWidthShiftsThePictureAndKeepsTheFocusInItsBox) {
    World world;
    GameObject& object = world.createObject("eye");
    Camera& cam = object.addComponent<Camera>();
    cam.fieldOfView = 70;
    cam.keepWidthBelow = 9.0f / 16.0f;
    auto halfWidth = [&](float aspect) {
        return std::tan(cam.verticalFieldOfView(aspect) * 0.5f * kDeg2Rad) * aspect;
    };
    EXPECT_FLOAT_EQ(cam.verticalFieldOfView(16.0f / 9.0f), 70.0f);
    EXPECT_FLOAT_EQ(cam.verticalFieldOfView(9.0f / 16.0f), 70.0f);
    EXPECT_GT(cam.verticalFieldOfView(1080.0f / 2400.0f), 80.0f);
    EXPECT_NEAR(halfWidth(1080.0f / 2400.0f), halfWidth(9.0f / 16.0f), 1e-4f);
    EXPECT_NEAR(halfWidth(9.0f / 21.0f), halfWidth(9.0f / 16.0f), 1e-4f);

    const float w = 540, h = 960;
    const Vec3 ahead(0, 0, 10), up(0, 3, 10);
    Vec3 plainAhead = cam.view(w / h).worldToScreen(ahead, w, h);
    Vec3 plainUp = cam.view(w / h).worldToScreen(up, w, h);
    cam.lensShift = Vec2(0, 0.25f);
    CameraView shifted = cam.view(w / h);
    EXPECT_NEAR(shifted.worldToScreen(ahead, w, h).y, plainAhead.y - 0.25f * h / 2, 0.01f);
    EXPECT_NEAR(shifted.worldToScreen(up, w, h).y, plainUp.y - 0.25f * h / 2, 0.01f);
    EXPECT_NEAR(shifted.worldToScreen(ahead, w, h).z, plainAhead.z, 1e-6f) << "depth stays";
    EXPECT_EQ(shifted.position, Vec3(0));
    EXPECT_EQ(shifted.forward(), Vec3(0, 0, 1));

    struct Case {
        const char* what;
        Vec3 focus;
        float wantX, wantY; // half-screens from the middle where the focus shows
    } cases[] = {
        {"inside the box: only the fixed shift", Vec3(0, 0, 10), 0.0f, -0.25f},
        {"right of the box: held at its right edge", Vec3(8, 0, 10), 0.6f, -0.25f},
        {"left of the box", Vec3(-8, 0, 10), -0.6f, -0.25f},
        {"above the box", Vec3(0, 9, 10), 0.0f, 0.55f},
        {"below and right", Vec3(6, -9, 10), 0.6f, -0.75f},
    };
    cam.keepFocusIn = Camera::Box{-0.6f, 0.6f, -0.75f, 0.55f};
    cam.maxShift = 3.0f;
    for (const Case& c : cases) {
        cam.setFocus(c.focus);
        Vec3 s = cam.view(w / h).worldToScreen(c.focus, w, h);
        EXPECT_NEAR(s.x / (w / 2) - 1, c.wantX, 1e-3f) << c.what;
        EXPECT_NEAR(s.y / (h / 2) - 1, c.wantY, 1e-3f) << c.what;
    }
    // The way ahead is kept in the wider box as far as the focus's box allows.
    cam.keepWayAheadIn = Camera::Box{-0.85f, 0.85f, -0.9f, 0.85f};
    cam.setFocus(Vec3(0, 0, 10));
    cam.setWayAhead(Vec3(5, 0, 10)); // a bend to the right
    CameraView bend = cam.view(w / h);
    EXPECT_NEAR(bend.worldToScreen(Vec3(5, 0, 10), w, h).x / (w / 2) - 1, 0.85f, 1e-3f);
    EXPECT_GE(bend.worldToScreen(Vec3(0, 0, 10), w, h).x / (w / 2) - 1, -0.6f - 1e-3f);
    cam.setWayAhead(Vec3(30, 0, 10)); // too far round: the focus stays at its box's edge
    EXPECT_NEAR(cam.view(w / h).worldToScreen(Vec3(0, 0, 10), w, h).x / (w / 2) - 1, -0.6f, 1e-3f);
    cam.clearWayAhead();

    // The slide has a limit; a focus behind the camera does not move the picture.
    cam.maxShift = 0.5f;
    cam.setFocus(Vec3(40, 0, 10));
    EXPECT_NEAR(cam.view(w / h).shift.x, 0.5f, 1e-5f);
    cam.setFocus(Vec3(40, 0, -10));
    EXPECT_EQ(cam.view(w / h).shift, Vec2(0, 0.25f));
}
