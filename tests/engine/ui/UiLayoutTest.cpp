/*
 * Checks how a UI layout in canvas units becomes screen pixels, first by stages and then as a
 * whole. The canvas picks a scale from the screen size, a rect is resolved against a hand-made
 * parent, and at last UiSystem walks nested objects in a World. The expected values count y
 * upward, with a Rect starting at its lower left corner. No frame is ticked, so each answer must
 * be right as soon as it is asked for.
 */
#include "engine/core/World.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiSystem.h"

#include <gtest/gtest.h>

using namespace qv;

TEST(UiCanvas, ScaleModesOnPortraitAndLandscapeScreens) {
    UiCanvas c; // reference 540 x 960
    struct Case {
        UiCanvas::ScaleMode mode;
        float match, w, h, scale;
    } cases[] = {
        {UiCanvas::ScaleMode::Shrink, 0, 540, 960, 1.0f},
        {UiCanvas::ScaleMode::Shrink, 0, 1080, 1920, 2.0f},
        {UiCanvas::ScaleMode::Shrink, 0, 1920, 1080, 1.125f}, // landscape: height decides
        {UiCanvas::ScaleMode::Expand, 0, 1920, 1080, 1920.0f / 540.0f},
        {UiCanvas::ScaleMode::MatchWidthOrHeight, 0, 1080, 960, 2.0f},
        {UiCanvas::ScaleMode::MatchWidthOrHeight, 1, 1080, 960, 1.0f},
        {UiCanvas::ScaleMode::MatchWidthOrHeight, 0.5f, 2160, 480,
         2.0f * 0.5f * 2.0f}, // 4x, 0.5x -> 1.41
    };
    // Replaces the last row's table value of 2: halfway, the two ratios blend as a geometric mean.
    // 2160 / 540 = 4 and 480 / 960 = 0.5 give sqrt(2), about 1.41.
    cases[6].scale = std::sqrt(4.0f * 0.5f);
    for (const Case& k : cases) {
        c.scaleMode = k.mode;
        c.match = k.match;
        EXPECT_NEAR(c.scaleFor(k.w, k.h), k.scale, 1e-4f) << k.w << "x" << k.h;
    }
}

TEST(UiRect, AnchorsPivotSizeAndScaleResolveToPixels) {
    World w;
    GameObject& g = w.createObject("e");
    UiRect& r = g.addComponent<UiRect>();
    const Rect parent{100, 50, 400, 200};

    // Fixed size at the parent's centre, offset, canvas scale 2.
    r.place(Vec2(0.5f, 0.5f), Vec2(10, -5), Vec2(50, 20));
    EXPECT_EQ(r.resolve(parent, 2.0f), (Rect{300 + 20 - 50, 150 - 10 - 20, 100, 40}));

    // Stretched with insets (left 10, bottom 20, right 30, top 40 units).
    r.stretch(Vec2(10, 20), Vec2(30, 40));
    EXPECT_EQ(r.resolve(parent, 1.0f), (Rect{110, 70, 360, 140}));

    // Top-right corner, pivot at the element's own top right.
    r.anchorMin = r.anchorMax = r.pivot = Vec2(1, 1);
    r.anchoredPosition = Vec2(-5, -5);
    r.sizeDelta = Vec2(40, 30);
    // The parent's top right is (500, 250), the offset moves the pivot to (495, 245), and the size
    // is taken off that.
    EXPECT_EQ(r.resolve(parent, 1.0f), (Rect{455, 215, 40, 30}));

    // Local scale shrinks the element about its pivot.
    g.transform().setLocalScale(Vec3(0.5f, 0.5f, 1));
    // The pivot stays at (495, 245) while 40 x 30 becomes 20 x 15.
    EXPECT_EQ(r.resolve(parent, 1.0f), (Rect{475, 230, 20, 15}));
}

TEST(UiSystem, ElementsNestInsideTheirParentsAndFollowTheScreen) {
    World w;
    w.input().setScreenSize(1080, 1920); // a 2x phone
    GameObject& canvas = w.createObject("canvas");
    canvas.addComponent<UiCanvas>();
    GameObject& panel = w.createObject("panel", &canvas.transform());
    panel.addComponent<UiRect>().place(Vec2(0.5f, 0), Vec2(0, 100), Vec2(200, 100));
    GameObject& inner = w.createObject("inner", &panel.transform());
    inner.addComponent<UiRect>().stretch(Vec2(10, 10), Vec2(10, 10));
    GameObject& hidden = w.createObject("hidden", &canvas.transform());
    hidden.addComponent<UiRect>();
    hidden.setActive(false);

    UiSystem& ui = w.system<UiSystem>();
    // Scale 2 puts the panel's centre at (540, 200); the inner insets of 10 units become 20 pixels
    // a side.
    EXPECT_EQ(ui.screenRect(panel), (Rect{340, 100, 400, 200}));
    EXPECT_EQ(ui.screenRect(inner), (Rect{360, 120, 360, 160}));
    EXPECT_EQ(ui.screenRect(hidden), Rect{});

    // The same layout on a landscape window stays whole and centred.
    w.input().setScreenSize(1920, 1080);
    Rect p = ui.screenRect(panel);
    EXPECT_NEAR(p.center().x, 960.0f, 1e-3f);
    EXPECT_NEAR(p.width, 200.0f * 1.125f, 1e-3f);
}
