// The renderer drawing real frames (Mesa's software GL on SDL's offscreen
// driver), once per GL flavour: desktop GL 3.3 core and OpenGL ES 3.0.
#include "OffscreenWindow.h"

#include "engine/core/GameObject.h"
#include "engine/render/Camera.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiCanvas.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <optional>

using namespace qv;
using qvtest::colorDistance;
using qvtest::OffscreenWindow;

namespace {

constexpr int kW = 240, kH = 240;

class RendererTest : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override {
        RenderSettings& s = world.system<RenderSystem>().settings();
        s.sky = SkyMaterial::gradient(Color{0, 0, 1, 1}, Color{1, 1, 1, 1}, Color{0, 0, 0, 1});
        s.fog.enabled = false;
        s.ambient = Color{0.2f, 0.2f, 0.2f, 1};
        s.sunColor = Color{0.5f, 0.5f, 0.5f, 1};
        s.sunIntensity = 1.0f;
        s.sunDirection = Vec3(0, 0, 1); // travels along +Z: lights faces that look at the camera
        GameObject& cam = world.createObject("camera");
        camera = &cam.addComponent<Camera>();
        camera->fieldOfView = 60;
        window = std::make_unique<OffscreenWindow>(world, kW, kH, GetParam());
        if (!window->ok()) GTEST_SKIP() << "no offscreen GL here: " << window->why();
    }

    GameObject& box(Vec3 at, Color c, bool unlit = true, Vec3 size = Vec3(1)) {
        GameObject& g = world.createObject("box");
        g.transform().setPosition(at);
        Material m;
        m.baseColor = c;
        m.unlit = unlit;
        g.addComponent<MeshRenderer>(std::make_shared<Mesh>(Mesh::box(size)), m);
        return g;
    }

    // The colour around where a world point lands (3 x 3 pixels).
    Color at(const Image& img, Vec3 worldPoint) {
        CameraView v = camera->view(static_cast<float>(kW) / kH);
        Vec3 s = v.worldToScreen(worldPoint, kW, kH);
        int x = static_cast<int>(s.x), row = kH - 1 - static_cast<int>(s.y);
        return img.average(x - 1, row - 1, 3, 3);
    }

    World world;
    Camera* camera = nullptr;
    std::unique_ptr<OffscreenWindow> window;
};

} // namespace

TEST_P(RendererTest, SkyGradientAndTheLeftHandedWorldShowTheRightWayRound) {
    box(Vec3(2, 0, 10), Color{1, 0, 0, 1});
    box(Vec3(0, 2, 10), Color{0, 1, 0, 1});
    Image img = window->frame();
    ASSERT_EQ(img.width(), kW);
    ASSERT_EQ(img.height(), kH);

    // Looking level: the middle row is the horizon; the top and bottom rows
    // look 30 degrees up and down, and show what the sky material says there.
    const SkyMaterial& sky = world.system<RenderSystem>().settings().sky;
    EXPECT_LT(colorDistance(img.average(0, kH / 2 - 1, 20, 2), sky.horizon), 0.02f);
    const float edge = std::tan(30.0f * kDeg2Rad) * (1.0f - 1.0f / kH);
    EXPECT_LT(colorDistance(img.average(kW / 2, 0, 1, 1), sky.colorAt(Vec3(0, edge, 1))), 0.02f);
    EXPECT_LT(colorDistance(img.average(kW / 2, kH - 1, 1, 1), sky.colorAt(Vec3(0, -edge, 1))),
              0.02f);
    EXPECT_GT(img.pixel(kW / 2, 0).b, img.pixel(kW / 2, 0).r + 0.3f);

    // +X is on the right of the picture and +Y at the top.
    EXPECT_LT(colorDistance(at(img, Vec3(2, 0, 10)), Color{1, 0, 0, 1}), 0.02f);
    EXPECT_LT(colorDistance(at(img, Vec3(0, 2, 10)), Color{0, 1, 0, 1}), 0.02f);
    CameraView v = camera->view(1.0f);
    EXPECT_GT(v.worldToScreen(Vec3(2, 0, 10), kW, kH).x, kW / 2);
    EXPECT_GT(v.worldToScreen(Vec3(0, 2, 10), kW, kH).y, kH / 2);
}

TEST_P(RendererTest, SunAmbientEmissionVertexColoursAndFog) {
    GameObject& lit = box(Vec3(-1.2f, 0, 6), Color{1, 1, 1, 1}, false);
    GameObject& glow = box(Vec3(1.2f, 0, 6), Color{0.5f, 0.5f, 0.5f, 1}, false);
    glow.getComponent<MeshRenderer>()->material.emission = Color{0.3f, 0, 0, 1};
    Mesh tinted = Mesh::box();
    tinted.setColor(Color{0, 1, 1, 1});
    GameObject& t = world.createObject("tinted");
    t.transform().setPosition(Vec3(0, -1.5f, 6));
    Material m;
    m.baseColor = Color{1, 0.5f, 1, 1};
    m.unlit = true;
    t.addComponent<MeshRenderer>(std::make_shared<Mesh>(std::move(tinted)), m);

    // A smooth mesh is lit pixel by pixel, a faceted one (the boxes) at its
    // corners: the same light either way.
    GameObject& ball = world.createObject("ball");
    ball.transform().setPosition(Vec3(-1.2f, 1.6f, 6));
    Material white;
    ball.addComponent<MeshRenderer>(std::make_shared<Mesh>(Mesh::sphere(0.5f, 24, 16)), white);

    Image img = window->frame();
    // Facing the sun: ambient + sun = 0.7 of the base colour.
    EXPECT_LT(colorDistance(at(img, Vec3(-1.2f, 0, 5.5f)), Color{0.7f, 0.7f, 0.7f, 1}), 0.02f);
    EXPECT_LT(colorDistance(at(img, Vec3(-1.2f, 1.6f, 5.5f)), Color{0.7f, 0.7f, 0.7f, 1}), 0.03f);
    // Towards its rim the ball turns from the sun and darkens.
    EXPECT_LT(at(img, Vec3(-1.2f, 2.02f, 5.75f)).r, 0.6f);
    // Emission adds on top of the lit colour: 0.35 grey, red + 0.3.
    EXPECT_LT(colorDistance(at(img, Vec3(1.2f, 0, 5.5f)), Color{0.65f, 0.35f, 0.35f, 1}), 0.02f);
    // Vertex colours multiply the material colour.
    EXPECT_LT(colorDistance(at(img, Vec3(0, -1.5f, 5.5f)), Color{0, 0.5f, 1, 1}), 0.02f);

    // The sun turned round: only the ambient colour is left on the near faces.
    world.system<RenderSystem>().settings().sunDirection = Vec3(0, 0, -1);
    img = window->frame();
    EXPECT_LT(colorDistance(at(img, Vec3(-1.2f, 0, 5.5f)), Color{0.2f, 0.2f, 0.2f, 1}), 0.02f);

    // Fog: full fog colour beyond its end, untouched before its start.
    RenderSettings& s = world.system<RenderSystem>().settings();
    s.fog = Fog{true, Color{1, 0, 1, 1}, 20, 50};
    box(Vec3(0, 0, 80), Color{0, 1, 0, 1}, true, Vec3(10));
    lit.getComponent<MeshRenderer>()->material.unlit = true;
    img = window->frame();
    EXPECT_LT(colorDistance(at(img, Vec3(0, 2, 75)), Color{1, 0, 1, 1}), 0.02f);
    EXPECT_LT(colorDistance(at(img, Vec3(-1.2f, 0, 5.5f)), Color{1, 1, 1, 1}), 0.02f);
}

TEST_P(RendererTest, BlendedMeshesAndLinesDrawOverWhatIsBehind) {
    box(Vec3(0, 0, 10), Color{1, 0, 0, 1}, true, Vec3(6, 6, 1));
    box(Vec3(-1, 0, 6), Color{1, 1, 1, 0.5f}, true);
    // A blended mesh behind an opaque one is hidden by it.
    box(Vec3(1.5f, 0, 12), Color{0, 1, 0, 0.5f}, true);

    GameObject& cable = world.createObject("cable");
    cable.transform().setPosition(Vec3(0, -1.5f, 8));
    auto& line = cable.addComponent<LineRenderer>();
    line.setPositions({{-3, 0, 0}, {3, 0, 0}}); // local: follows the owner
    line.width = 0.4f;
    line.color = Color{0, 0, 1, 1};

    Image img = window->frame();
    EXPECT_LT(colorDistance(at(img, Vec3(-1, 0, 5.5f)), Color{1, 0.5f, 0.5f, 1}), 0.03f);
    EXPECT_LT(colorDistance(at(img, Vec3(1.5f, 0, 9.5f)), Color{1, 0, 0, 1}), 0.02f);
    EXPECT_LT(colorDistance(at(img, Vec3(2, -1.5f, 8)), Color{0, 0, 1, 1}), 0.02f);

    // Switched off, the line is gone; the red wall shows again.
    line.setEnabled(false);
    img = window->frame();
    EXPECT_LT(colorDistance(at(img, Vec3(2, -1.5f, 8)), Color{1, 0, 0, 1}), 0.02f);
}

// A faded material drops a dithered share of its pixels: the red wall behind
// shows through where a green plate comes near the camera or stands between
// the camera and its focus or its ahead point, and the plate is whole where it
// is clear of all three.
TEST_P(RendererTest, ViewFadeThinsOutNearTheCameraAndOnTheWayToTheFocusOrTheAheadPoint) {
    box(Vec3(0, 0, 20), Color{1, 0, 0, 1}, true, Vec3(40, 40, 1));
    GameObject& plate = box(Vec3(0, 0, 5), Color{0, 1, 0, 1}, true, Vec3(1.2f, 1.2f, 0.05f));
    Material& m = plate.getComponent<MeshRenderer>()->material;
    m.viewFade.enabled = true;
    m.viewFade.softness = 1.0f;

    struct Case {
        const char* what;
        float z, nearCamera, aroundSight;
        std::optional<Vec3> focus;
        float greenShare; // of the plate's pixels
        std::optional<Vec3> ahead = std::nullopt;
        float aroundAhead = 0.0f;
    } cases[] = {
        {"inside the near zone", 1.6f, 3.0f, 0.0f, std::nullopt, 0.0f},
        {"past the near zone's ramp", 5.0f, 3.0f, 0.0f, std::nullopt, 1.0f},
        {"halfway up the ramp", 3.5f, 3.0f, 0.0f, std::nullopt, 0.5f},
        {"on the sight line to the focus", 5.0f, 0.0f, 0.5f, Vec3(0, 0, 10), 0.0f},
        {"on the sight line, no focus", 5.0f, 0.0f, 0.5f, std::nullopt, 1.0f},
        {"beyond the focus", 14.0f, 0.0f, 0.5f, Vec3(0, 0, 10), 1.0f},
        {"on the sight line to the ahead point", 5.0f, 0.0f, 0.0f, std::nullopt, 0.0f,
         Vec3(0, 0, 10), 0.5f},
        {"an ahead zone, no ahead point", 5.0f, 0.0f, 0.0f, std::nullopt, 1.0f, std::nullopt, 0.5f},
        {"an ahead point, no ahead zone", 5.0f, 0.0f, 0.0f, std::nullopt, 1.0f, Vec3(0, 0, 10)},
    };
    for (const Case& c : cases) {
        plate.transform().setPosition(Vec3(0, 0, c.z));
        m.viewFade.nearCamera = c.nearCamera;
        m.viewFade.aroundSight = c.aroundSight;
        m.viewFade.aroundAhead = c.aroundAhead;
        if (c.ahead)
            camera->setAhead(*c.ahead);
        else
            camera->clearAhead();
        if (c.focus)
            camera->setFocus(*c.focus);
        else
            camera->clearFocus();
        Image img = window->frame();
        // 8 x 8 pixels (four dither cells) in the middle of the plate.
        CameraView v = camera->view(static_cast<float>(kW) / kH);
        Vec3 s = v.worldToScreen(Vec3(0, 0, c.z), kW, kH);
        int green = 0, red = 0;
        for (int y = 0; y < 8; ++y)
            for (int x = 0; x < 8; ++x) {
                Color p = img.pixel(static_cast<int>(s.x) - 4 + x,
                                    kH - 1 - static_cast<int>(s.y) - 4 + y);
                if (p.g > 0.9f && p.r < 0.1f) ++green;
                if (p.r > 0.9f && p.g < 0.1f) ++red;
            }
        EXPECT_EQ(green + red, 64) << c.what;
        EXPECT_NEAR(green / 64.0f, c.greenShare, 0.13f) << c.what;
        EXPECT_NEAR(m.viewFade.opacity(Vec3(0, 0, c.z), Vec3(0), c.focus, c.ahead), c.greenShare,
                    0.13f)
            << c.what;
    }
}

// Copies of one mesh in one material go out as a single draw, each copy in
// its own place and size; another material makes a draw of its own.
TEST_P(RendererTest, CopiesOfOneMeshDrawTogetherEachInItsOwnPlace) {
    auto shared = std::make_shared<Mesh>(Mesh::box());
    Material red, green;
    red.unlit = green.unlit = true;
    red.baseColor = Color{1, 0, 0, 1};
    green.baseColor = Color{0, 1, 0, 1};
    const Vec3 reds[] = {{-3, 1.5f, 12}, {0, 1.5f, 12}, {3, 1.5f, 12}, {0, -2, 10}};
    for (const Vec3& p : reds) {
        GameObject& g = world.createObject("red");
        g.transform().setPosition(p);
        g.transform().setLocalScale(Vec3(1.5f, 1, 1));
        g.addComponent<MeshRenderer>(shared, red);
    }
    GameObject& g = world.createObject("green");
    g.transform().setPosition(Vec3(-3, -2, 10));
    g.addComponent<MeshRenderer>(shared, green);

    Image img = window->frame();
    for (const Vec3& p : reds)
        EXPECT_LT(colorDistance(at(img, p), Color{1, 0, 0, 1}), 0.02f) << p.x << " " << p.y;
    EXPECT_LT(colorDistance(at(img, Vec3(-3, -2, 10)), Color{0, 1, 0, 1}), 0.02f);
    // Stretched 1.5 times along x: the edge 0.7 to the side is red, 0.8 is not.
    EXPECT_LT(colorDistance(at(img, Vec3(3.7f, 1.5f, 11.5f)), Color{1, 0, 0, 1}), 0.02f);
    EXPECT_GT(colorDistance(at(img, Vec3(3.85f, 1.5f, 11.5f)), Color{1, 0, 0, 1}), 0.3f);
    // The sky, the red copies, the green one.
    EXPECT_EQ(window->platform().renderer().stats().drawCalls, 3);
    EXPECT_EQ(window->platform().renderer().stats().triangles, 5 * 12);
}

// Hundreds of copies of one mesh in one draw: every copy stands in its own
// place, frame after frame, as their number grows past what the frames before
// had room for and shrinks again.
TEST_P(RendererTest, HundredsOfCopiesEachStandInTheirOwnPlace) {
    auto shared = std::make_shared<Mesh>(Mesh::box(Vec3(0.3f)));
    Material red;
    red.unlit = true;
    red.baseColor = Color{1, 0, 0, 1};
    std::vector<GameObject*> copies;
    std::vector<Vec3> places;
    for (int row = 0; row < 24; ++row)
        for (int col = 0; col < 24; ++col) {
            places.push_back(Vec3(col - 11.5f, row - 11.5f, 22));
            GameObject& g = world.createObject("copy");
            g.transform().setPosition(places.back());
            g.addComponent<MeshRenderer>(shared, red);
            copies.push_back(&g);
        }
    const struct {
        const char* what;
        bool (*shown)(size_t i);
    } frames[] = {
        {"the first hundred", [](size_t i) { return i < 100; }},
        {"all 576", [](size_t) { return true; }},
        {"every other one", [](size_t i) { return i % 2 == 1; }},
    };
    for (const auto& f : frames) {
        for (size_t i = 0; i < copies.size(); ++i)
            copies[i]->setActive(f.shown(i));
        Image img = window->frame();
        int wrong = 0;
        for (size_t i = 0; i < places.size(); ++i) {
            const Vec3 front = places[i] - Vec3(0, 0, 0.15f);
            if ((colorDistance(at(img, front), Color{1, 0, 0, 1}) < 0.05f) != f.shown(i)) ++wrong;
            // Between the copies: nothing.
            if (colorDistance(at(img, front + Vec3(0.5f, 0.5f, 0)), Color{1, 0, 0, 1}) < 0.5f)
                ++wrong;
        }
        EXPECT_EQ(wrong, 0) << f.what;
        EXPECT_EQ(window->platform().renderer().stats().drawCalls, 2) << f.what; // sky, copies
    }
}

// Meshes that live on keep their shape and place when most others die (as
// when a stage is left and its meshes go), and the meshes made after that,
// in the room the dead ones left, show as themselves.
TEST_P(RendererTest, MeshesStayWholeAsOthersComeAndGo) {
    auto material = [](Color c) {
        Material m;
        m.unlit = true;
        m.baseColor = c;
        return m;
    };
    const Color red{1, 0, 0, 1}, blue{0, 0, 1, 1};
    // Big balls first; later small ones, finer (more vertices than the room
    // the big ones left).
    auto ball = [&](int i, Color c, bool small = false) {
        GameObject& g = world.createObject("ball");
        g.transform().setPosition(Vec3((i % 5) * 2.0f - 4, (i / 5) * 2.0f - 4, 10));
        g.addComponent<MeshRenderer>(
            std::make_shared<Mesh>(small ? Mesh::sphere(0.3f, 48, 32) : Mesh::sphere(0.5f, 24, 16)),
            material(c));
        return &g;
    };
    // Whole: its colour at the middle and just inside the rim, not just outside.
    auto whole = [&](const Image& img, int i, Color c, float radius = 0.5f) {
        const Vec3 m((i % 5) * 2.0f - 4, (i / 5) * 2.0f - 4, 10);
        auto is = [&](Vec3 p) { return colorDistance(at(img, p), c) < 0.05f; };
        const float in = 0.7f * radius, out = 1.5f * radius;
        return is(m - Vec3(0, 0, radius)) && is(m + Vec3(in, 0, -0.4f * radius)) &&
               is(m + Vec3(0, -in, -0.4f * radius)) && !is(m + Vec3(out, 0, 0)) &&
               !is(m + Vec3(0, out, 0));
    };
    std::vector<GameObject*> balls;
    for (int i = 0; i < 25; ++i)
        balls.push_back(ball(i, red));
    Image img = window->frame();
    for (int i = 0; i < 25; ++i)
        EXPECT_TRUE(whole(img, i, red)) << "at first, ball " << i;

    const int kept[] = {0, 12, 24};
    auto isKept = [&](int i) {
        return std::find(std::begin(kept), std::end(kept), i) != std::end(kept);
    };
    for (int i = 0; i < 25; ++i)
        if (!isKept(i)) world.destroy(*balls[i]);
    window->frame();
    img = window->frame(); // the dead meshes' room is taken back
    for (int i = 0; i < 25; ++i)
        EXPECT_EQ(whole(img, i, red), isKept(i)) << "after most went, ball " << i;
    for (int i = 0; i < 25; ++i)
        if (!isKept(i)) ball(i, blue, true);
    img = window->frame();
    for (int i = 0; i < 25; ++i)
        EXPECT_TRUE(isKept(i) ? whole(img, i, red) : whole(img, i, blue, 0.3f))
            << "with new ones, ball " << i;
}

// Draws of one mesh whose materials differ in one value each (the emission,
// the light) show each its own: nothing of the draw before carries over.
TEST_P(RendererTest, MaterialsThatDifferInOneValueEachShowTheirOwn) {
    auto shared = std::make_shared<Mesh>(Mesh::box());
    struct Case {
        Vec3 at;
        Color base, emission;
        bool unlit;
        Color seen;
    } cases[] = {
        {{-3, 1.5f, 10}, {0, 0, 0, 1}, {1, 0, 0, 1}, true, {1, 0, 0, 1}},
        {{0, 1.5f, 10}, {0, 0, 0, 1}, {0, 1, 0, 1}, true, {0, 1, 0, 1}},
        {{3, 1.5f, 10}, {0, 0, 0, 1}, {0, 0, 0, 1}, true, {0, 0, 0, 1}},
        {{-3, -1.5f, 10}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, true, {0.5f, 0.5f, 0.5f, 1}},
        // Lit, facing the sun: ambient + sun = 0.7 of the base colour.
        {{0, -1.5f, 10}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, false, {0.35f, 0.35f, 0.35f, 1}},
        {{3, -1.5f, 10}, {0.5f, 0.5f, 0.5f, 1}, {0, 0, 0, 1}, true, {0.5f, 0.5f, 0.5f, 1}},
    };
    for (const Case& c : cases) {
        GameObject& g = world.createObject("box");
        g.transform().setPosition(c.at);
        Material m;
        m.baseColor = c.base;
        m.emission = c.emission;
        m.unlit = c.unlit;
        g.addComponent<MeshRenderer>(shared, m);
    }
    Image img = window->frame();
    for (const Case& c : cases)
        EXPECT_LT(colorDistance(at(img, c.at - Vec3(0, 0, 0.5f)), c.seen), 0.02f)
            << c.at.x << " " << c.at.y;
}

TEST_P(RendererTest, UiPassDrawsOnTopScaledFromReferenceUnits) {
    box(Vec3(0, 0, 5), Color{0, 1, 0, 1}, true, Vec3(10, 10, 1));
    GameObject& canvas = world.createObject("canvas");
    canvas.addComponent<UiCanvas>().referenceSize = Vec2(120, 120); // the window is twice that
    GameObject& panel = world.createObject("panel", &canvas.transform());
    // 30 x 20 reference units at the bottom-left corner: 60 x 40 pixels.
    auto& r = panel.addComponent<UiRect>();
    r.anchorMin = r.anchorMax = r.pivot = Vec2(0, 0);
    r.sizeDelta = Vec2(30, 20);
    panel.addComponent<UiImage>().color = Color{1, 0, 0, 1};
    GameObject& label = world.createObject("label", &canvas.transform());
    label.addComponent<UiRect>().place(Vec2(0.5f, 1), Vec2(0, -20), Vec2(120, 30));
    auto& text = label.addComponent<UiText>("Hello");
    text.color = Color{0, 0, 0, 1};
    text.fontSize = 20;

    Image img = window->frame();
    EXPECT_LT(colorDistance(img.average(2, kH - 38, 56, 36), Color{1, 0, 0, 1}), 0.01f);
    EXPECT_LT(colorDistance(img.average(64, kH - 38, 20, 20), Color{0, 1, 0, 1}), 0.01f);
    // The text region has dark glyph pixels on the green; outside it stays green.
    int dark = 0;
    for (int y = 10; y < 70; ++y)
        for (int x = 40; x < 200; ++x)
            if (img.pixel(x, y).g < 0.3f) ++dark;
    EXPECT_GT(dark, 100);
    EXPECT_LT(colorDistance(img.average(0, 100, 30, 30), Color{0, 1, 0, 1}), 0.01f);
}

TEST_P(RendererTest, ABrokenMeshIsSkippedAndTheFrameGoesOn) {
    GameObject& g = world.createObject("broken");
    g.transform().setPosition(Vec3(0, 0, 5));
    Mesh broken = Mesh::fromData({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}}, {0, 1, 9});
    g.addComponent<MeshRenderer>(std::make_shared<Mesh>(std::move(broken)));
    box(Vec3(2, 0, 10), Color{1, 0, 0, 1});
    Image img = window->frame();
    EXPECT_LT(colorDistance(at(img, Vec3(2, 0, 10)), Color{1, 0, 0, 1}), 0.02f);
}

INSTANTIATE_TEST_SUITE_P(Gl, RendererTest, ::testing::Values(false, true),
                         [](const ::testing::TestParamInfo<bool>& i) {
                             return i.param ? "GLES30" : "DesktopGL33";
                         });

// A material with a hidden colour shows through what stands in front of it
// as a flat silhouette blended at that colour's alpha, and only there: where
// nothing hides it, it is drawn as itself.
TEST_P(RendererTest, AHiddenColourShowsTheMeshThroughWhatHidesIt) {
    box(Vec3(0, 0, 30), Color{0, 0, 0, 1}, true, Vec3(60, 60, 1)); // a black backdrop
    GameObject& target = box(Vec3(0, 0, 12), Color{0, 1, 0, 1}, true, Vec3(4, 4, 0.2f));
    target.getComponent<MeshRenderer>()->material.hiddenColor = Color{1, 0, 1, 0.5f};
    box(Vec3(-1, 0, 6), Color{1, 0, 0, 1}, true,
        Vec3(2, 6, 0.2f)); // a red post before its left half

    Image img = window->frame();
    // Behind the post: the red post with the magenta silhouette blended over it.
    EXPECT_LT(colorDistance(at(img, Vec3(-1, 0, 12)), Color{1, 0, 0.5f, 1}), 0.05f);
    // In the clear: the green target itself, no silhouette on top.
    EXPECT_LT(colorDistance(at(img, Vec3(1, 0, 12)), Color{0, 1, 0, 1}), 0.05f);
    // The post where nothing is behind it, and the backdrop, stay as they are.
    EXPECT_LT(colorDistance(at(img, Vec3(-1, 2.5f, 6)), Color{1, 0, 0, 1}), 0.05f);
    EXPECT_LT(colorDistance(at(img, Vec3(3, 6, 30)), Color{0, 0, 0, 1}), 0.05f);

    // Off (alpha 0): the post hides it.
    target.getComponent<MeshRenderer>()->material.hiddenColor = Color{1, 0, 1, 0};
    img = window->frame();
    EXPECT_LT(colorDistance(at(img, Vec3(-1, 0, 12)), Color{1, 0, 0, 1}), 0.05f);
}

// A mesh drawn over the scene shows whole in front of what stands nearer
// the camera, and two such meshes still hide each other by their depth.
TEST_P(RendererTest, AMeshOverTheSceneShowsInFrontOfWhatIsNearer) {
    box(Vec3(0, 0, 30), Color{0, 0, 0, 1}, true, Vec3(60, 60, 1)); // a black backdrop
    GameObject& logo = box(Vec3(0, 0, 12), Color{0, 1, 0, 1}, true, Vec3(4, 4, 0.2f));
    box(Vec3(-1, 0, 6), Color{1, 0, 0, 1}, true, Vec3(2, 6, 0.2f)); // a red post before it
    GameObject& front = box(Vec3(1, 0, 10), Color{0, 0, 1, 1}, true, Vec3(1, 1, 0.2f));

    Image img = window->frame();
    EXPECT_LT(colorDistance(at(img, Vec3(-1, 0, 12)), Color{1, 0, 0, 1}), 0.05f) << "hidden";

    for (GameObject* g : {&logo, &front})
        g->getComponent<MeshRenderer>()->material.overTheScene = true;
    img = window->frame();
    // Over the post that is nearer the camera: the green logo, whole.
    EXPECT_LT(colorDistance(at(img, Vec3(-1, 0, 12)), Color{0, 1, 0, 1}), 0.05f);
    EXPECT_LT(colorDistance(at(img, Vec3(-1.8f, 1.8f, 12)), Color{0, 1, 0, 1}), 0.05f);
    // The blue one, nearer among the two, stays in front of the logo.
    EXPECT_LT(colorDistance(at(img, Vec3(1, 0, 10)), Color{0, 0, 1, 1}), 0.05f);
    // The post beside the logo and the backdrop stay as they are.
    EXPECT_LT(colorDistance(at(img, Vec3(-1, 2.8f, 6)), Color{1, 0, 0, 1}), 0.05f);
    EXPECT_LT(colorDistance(at(img, Vec3(3, 6, 30)), Color{0, 0, 0, 1}), 0.05f);
}
