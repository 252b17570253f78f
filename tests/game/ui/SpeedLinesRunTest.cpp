// The screen effects in the real game scene: what a player sees of the speed
// lines while running stage 1, and how the scene wires the effects.
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/ui/UiImage.h"
#include "game/flow/MainCtrl.h"
#include "game/ui/CameraCtrl.h"
#include "game/ui/FlashingImage.h"
#include "game/ui/SyuchusenCtrl.h"
#include "support/HeadlessGame.h"

#include <gtest/gtest.h>
#include <vector>

namespace {

using test_support::HeadlessGame;
constexpr float kDt = HeadlessGame::kDt;

} // namespace

TEST(ScreenEffectsInTheGame, TheSceneWiresFlashShakeAndLines) {
    HeadlessGame g(0);
    MainCtrl* main = MainCtrl::Instance(g.world);
    ASSERT_NE(main, nullptr);
    ASSERT_TRUE(main->flushImage);
    auto* flash = main->flushImage->getComponent<FlashingImage>();
    ASSERT_NE(flash, nullptr);
    // The flash must drive the image on its own object; wired to another one, it would run without
    // lighting the screen.
    EXPECT_EQ(flash->image.get(), main->flushImage->getComponent<qv::UiImage>());
    EXPECT_GT(flash->duration, 0.0f);
    EXPECT_GT(flash->alphaMax, 0.0f);
    EXPECT_EQ(flash->image->color.a, 0.0f) << "dark until a shock";

    auto* shaker = main->mainCamera->getComponent<CameraCtrl>();
    ASSERT_NE(shaker, nullptr);
    EXPECT_EQ(shaker->mainCamera.get(), main->mainCamera.get());

    SyuchusenCtrl* lines = SyuchusenCtrl::Instance(g.world);
    ASSERT_NE(lines, nullptr);
    EXPECT_EQ(lines->mainCamera.get(), main->mainCamera.get());
    EXPECT_EQ(lines->syuchusenParts.size(), 40u);
    for (auto& part : lines->syuchusenParts)
        EXPECT_TRUE(part);
}

TEST(ScreenEffectsInTheGame, TheShockFlashLightsAtMostThreeTimesInAnySecond) {
    // The common limit for players sensitive to flashing light.
    HeadlessGame g(0);
    auto* flash = MainCtrl::Instance(g.world)->flushImage->getComponent<FlashingImage>();
    ASSERT_NE(flash, nullptr);
    flash->Flashing();
    std::vector<float> lit; // when the image came on, seconds after the start
    bool on = false;
    for (int frame = 1; frame <= 120; ++frame) {
        g.world.tick(kDt);
        bool now = flash->image->color.a > 0.0f;
        // Counts only the change from dark to lit. For alphas 0, 0.3, 0.5, 0, 0.2 in five frames,
        // the second and the fifth are noted; the third belongs to the flash already under way.
        if (now && !on) lit.push_back(static_cast<float>(frame) * kDt);
        on = now;
    }
    EXPECT_FALSE(on) << "dark at the end";
    ASSERT_GE(lit.size(), 2u) << "it still flashes";
    // If each onset comes at least a second after the third one before it, no second holds four.
    // Onsets at 0, 0.4, 0.8 and 1.2 pass with 1.2, while a spacing of 0.3 fails with 0.9. With two
    // or three onsets there is nothing to compare.
    for (size_t i = 3; i < lit.size(); ++i)
        EXPECT_GE(lit[i] - lit[i - 3], 1.0f) << "four flashes within a second";
}

TEST(ScreenEffectsInTheGame, SpeedLinesShowOnTheFastStretchesAndFanOutFromTheView) {
    HeadlessGame g(1);
    MainCtrl* main = MainCtrl::Instance(g.world);
    SyuchusenCtrl* lines = SyuchusenCtrl::Instance(g.world);
    ASSERT_NE(lines, nullptr);
    qv::Camera* camera = main->mainCamera->getComponent<qv::Camera>();
    ASSERT_NE(camera, nullptr);

    int shown = 0, centreOnScreen = 0, clipped = 0;
    // Plays until the goal is reached, with 70 seconds of game time as the limit so that a run
    // that gets stuck ends as a failure.
    for (int i = 0; i < static_cast<int>(70.0f / kDt) && !main->goalFlg; ++i) {
        g.world.tick(kDt);
        // The root's scale is the switch for the lines: 1 shows them and 0 hides them. Frames at
        // other scales are left out of the counts.
        if (lines->transform().localScale() != qv::Vec3(1)) continue;
        ++shown;
        // Where the lines meet: along the root's z axis, seen through the camera.
        qv::CameraView view = camera->view(540.0f / 960.0f);
        qv::Transform& root = lines->transform();
        qv::Vec3 centre = view.worldToScreen(root.position() + root.forward(), 540, 960);
        if (centre.z > 0 && centre.z < 1 && centre.x > 0 && centre.x < 540 && centre.y > 0 &&
            centre.y < 960)
            ++centreOnScreen;
        // No line falls in front of the near clip plane.
        for (auto& part : lines->syuchusenParts) {
            // A fixed point in the part's own space, carried into the world by its transform, so
            // it follows the part wherever the effect puts it.
            qv::Vec3 tip = part->transform().transformPoint(qv::Vec3(0.18f, 0, 0.25f));
            // The near plane cuts by depth along the view direction, not by straight distance. A
            // tip 0.2 to the side and 0.1 ahead has a depth of 0.1, and that is the number to
            // compare.
            if (glm::dot(tip - view.position, view.forward()) < camera->nearClip) ++clipped;
        }
    }
    ASSERT_TRUE(main->goalFlg) << "stage 1 did not end in 70 s";
    EXPECT_GT(shown, 60) << "no fast stretch showed the lines";
    // Nine frames in ten are enough. The division is in whole numbers and rounds down: 61 shown
    // frames ask for 54.
    EXPECT_GE(centreOnScreen, shown * 9 / 10) << "the lines meet off the screen";
    EXPECT_EQ(clipped, 0);
    EXPECT_EQ(lines->transform().localScale(), qv::Vec3(0)) << "off once the stage is cleared";
}
