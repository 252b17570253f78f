/*
 * Tests what the render system collects from a World, with no window or GL context opened. The
 * first two tests build a scene from a camera, mesh renderers and line renderers, call buildFrame
 * with an aspect ratio, and inspect the RenderFrame it fills. Changes to the world or its settings
 * show up only in a frame built after them, so each check follows a fresh build. The last test
 * queues screen captures instead and lets a world tick carry them out, then reads the picture and
 * the log.
 */
#include "engine/render/RenderSystem.h"
#include "engine/core/World.h"
#include "engine/render/Camera.h"
#include "engine/render/Image.h"
#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

using namespace qv;

TEST(RenderSystem, GathersWhatIsShownFromTheWorld) {
    World w;
    GameObject& cam = w.createObject("cam");
    // Far enough back that everything below is in view.
    cam.transform().setPosition(Vec3(0, 5, -60));
    cam.addComponent<Camera>().fieldOfView = 40;
    auto mesh = std::make_shared<Mesh>(Mesh::box());
    w.createObject("shown").addComponent<MeshRenderer>(mesh);
    w.createObject("off").addComponent<MeshRenderer>(mesh).setEnabled(false);
    GameObject& hidden = w.createObject("hidden");
    hidden.addComponent<MeshRenderer>(mesh);
    hidden.setActive(false);

    // Local points follow the owner's pose and scale; world points do not.
    GameObject& part = w.createObject("part");
    // Scale applies first, then rotation, then position: local (0, -1, 0) becomes (0, -3, 0),
    // turns to (3, 0, 0) and lands at x = 13, while (0, 1, 0) ends at x = 7.
    part.transform().setPosition(Vec3(10, 0, 0));
    part.transform().setLocalScale(Vec3(1, 3, 1));
    part.transform().setEulerAngles(Vec3(0, 0, 90)); // +Y turns to -X
    auto& local = part.addComponent<LineRenderer>();
    local.setPositions({{0, -1, 0}, {0, 1, 0}});
    auto& world = w.createObject("w").addComponent<LineRenderer>();
    world.useWorldSpace = true;
    world.setPositions({{1, 2, 3}, {4, 5, 6}});
    world.width = 0.5f;
    // A line needs two points to have a segment, so this one must not add to the two lines
    // expected below.
    w.createObject("one point").addComponent<LineRenderer>().setPositions({{0, 0, 0}});

    RenderFrame f;
    EXPECT_TRUE(w.system<RenderSystem>().buildFrame(f, 0.5f));
    EXPECT_EQ(f.meshes.size(), 1u);
    EXPECT_EQ(f.camera.position, Vec3(0, 5, -60));
    EXPECT_FLOAT_EQ(f.camera.fieldOfView, 40.0f);
    EXPECT_FLOAT_EQ(f.camera.aspect, 0.5f);
    ASSERT_EQ(f.lines.size(), 2u);
    EXPECT_NEAR(f.points(f.lines[0])[0].x, 13.0f, 1e-4f);
    EXPECT_NEAR(f.points(f.lines[0])[1].x, 7.0f, 1e-4f);
    EXPECT_EQ(f.points(f.lines[1])[1], Vec3(4, 5, 6));
    EXPECT_FLOAT_EQ(f.lines[1].width, 0.5f);

    // Settings changed at run time reach the next frame.
    w.system<RenderSystem>().setAmbient(Color{1, 0, 0, 1});
    w.system<RenderSystem>().buildFrame(f, 1.0f);
    EXPECT_EQ(f.settings.ambient, (Color{1, 0, 0, 1}));
}

// What lies outside the view never reaches the frame; what does comes at the
// detail its distance asks for.
TEST(RenderSystem, CullsWhatTheCameraCannotSeeAndPicksDetailByDistance) {
    World w;
    w.createObject("cam").addComponent<Camera>().fieldOfView = 60; // looks along +Z
    auto full = std::make_shared<Mesh>(Mesh::box(Vec3(2)));
    auto simple = std::make_shared<Mesh>(Mesh::box(Vec3(1.9f)));
    // With a 60 degree view and aspect 1, the view reaches about 0.577 * z to each side. The box
    // at x = -6.5 spans -7.5 to -5.5, and at z = 10 the edge lies near -5.77, so a corner shows
    // although the middle is outside. Scaled by 6, the box at z = -5 reaches from -11 to 1 and so
    // passes the camera.
    struct Case {
        const char* what;
        Vec3 at;
        float scale;
        const Mesh* drawn; // null: culled
    } cases[] = {
        {"ahead", Vec3(0, 0, 5), 1, full.get()},
        {"behind", Vec3(0, 0, -5), 1, nullptr},
        {"behind, but big enough to reach into view", Vec3(0, 0, -5), 6, full.get()},
        {"far out to the right", Vec3(40, 0, 10), 1, nullptr},
        {"just over the left edge, its corner in view", Vec3(-6.5f, 0, 10), 1, full.get()},
        {"beyond the far clip", Vec3(0, 0, 1010), 1, nullptr},
        {"past the first detail distance", Vec3(0, 0, 30), 1, simple.get()},
        {"past the last detail distance", Vec3(0, 0, 90), 1, nullptr},
    };
    for (const Case& c : cases) {
        GameObject& g = w.createObject(c.what);
        g.transform().setPosition(c.at);
        g.transform().setLocalScale(Vec3(c.scale));
        auto& r = g.addComponent<MeshRenderer>(full);
        // The farther level is added first on purpose of the check: at 30 units the mesh for 20
        // must still be chosen, and the null mesh of the 80 level means nothing is drawn.
        r.addLod(80, nullptr);
        r.addLod(20, simple);
        RenderFrame f;
        w.system<RenderSystem>().buildFrame(f, 1.0f);
        if (c.drawn) {
            ASSERT_EQ(f.meshes.size(), 1u) << c.what;
            EXPECT_EQ(f.meshes[0].mesh.get(), c.drawn) << c.what;
        } else {
            EXPECT_TRUE(f.meshes.empty()) << c.what;
        }
        // Takes this case's object out of the world's picture, so the next case can expect exactly
        // one mesh or none.
        g.setActive(false);
    }

    // Detail measured from a shared point instead of the mesh's own middle:
    // a part 25 units beyond its object still changes detail with it.
    auto offset = std::make_shared<Mesh>(Mesh::box(Vec3(2)));
    std::vector<Vec3> moved = offset->positions();
    for (Vec3& p : moved)
        p.z += 25.0f;
    // The box's middle now sits 25 units ahead of its object; with the object at z = 5 that makes
    // 30 from the camera, past the detail distance of 20.
    offset->setPositions(moved);
    GameObject& part = w.createObject("part");
    part.transform().setPosition(Vec3(0, 0, 5));
    auto& r = part.addComponent<MeshRenderer>(offset);
    r.addLod(20, simple);
    // The unshared pass has to come first, because lodOrigin is set on the same renderer and not
    // cleared again.
    for (bool shared : {false, true}) {
        if (shared) r.lodOrigin = Vec3(0);
        RenderFrame f;
        w.system<RenderSystem>().buildFrame(f, 1.0f);
        ASSERT_EQ(f.meshes.size(), 1u);
        EXPECT_EQ(f.meshes[0].mesh.get(), shared ? offset.get() : simple.get());
    }
    part.setActive(false);

    // A line is culled by the box around its points.
    auto& line = w.createObject("line").addComponent<LineRenderer>();
    line.useWorldSpace = true;
    line.setPositions({{-3, 0, -4}, {3, 0, -4}});
    RenderFrame f;
    w.system<RenderSystem>().buildFrame(f, 1.0f);
    EXPECT_TRUE(f.lines.empty());
    // One end stays behind the camera, but the box now runs from z = -4 to 8 and reaches into
    // view, so the line is kept.
    line.setPositions({{-3, 0, -4}, {3, 0, 8}});
    w.system<RenderSystem>().buildFrame(f, 1.0f);
    EXPECT_EQ(f.lines.size(), 1u);
}

TEST(RenderSystem, HeadlessCapturesWriteAPlainPictureAndSaySo) {
    World w;
    w.input().setScreenSize(320, 200);
    std::vector<std::string> lines;
    w.log().addSink([&](LogLevel, const std::string& t) { lines.push_back(t); });
    // The process id keeps test runs going on at the same time out of each other's folder.
    const std::string dir =
        (std::filesystem::temp_directory_path() / ("qv-cap-" + std::to_string(getpid()))).string();
    std::filesystem::create_directories(dir);
    w.system<RenderSystem>().requestCapture(dir + "/shot.png");
    // This folder is never created, so the write fails; the request before it must succeed
    // regardless.
    w.system<RenderSystem>().requestCapture(dir + "/missing/folder/shot.png");
    w.tick(1.0f / 60);

    Image img;
    std::string error;
    ASSERT_TRUE(Image::readPng(dir + "/shot.png", img, error)) << error;
    EXPECT_EQ(img.width(), 320);
    EXPECT_EQ(img.height(), 200);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("plain picture"), std::string::npos) << lines[0];
    EXPECT_NE(lines[1].find("screen capture failed"), std::string::npos) << lines[1];
    // The failed request is dropped as well, not kept for another try on the next tick.
    EXPECT_FALSE(w.system<RenderSystem>().hasCaptureRequests());
    std::filesystem::remove_all(dir);
}
