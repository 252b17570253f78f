// The development overlays: the frame-rate probe, the screen captures and
// the decoration scripts.
#include "ServicesWorld.h"

#include "engine/render/LineRenderer.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"
#include "engine/ui/UiSystem.h"
#include "game/services/decorations/HouseCtrl.h"
#include "game/services/decorations/LineDraw.h"
#include "game/services/decorations/rotateObject.h"
#include "game/services/devtools/PolygonCounter.h"
#include "game/services/devtools/ScreenShot.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <memory>
#include <regex>

namespace fs = std::filesystem;

namespace {

constexpr float kDt = 1.0f / 60.0f;
const std::string kProbe = "info: Vertices(verts) : ";

// Only lines that begin with the probe's text count, so other log output of the world does not
// disturb the totals.
std::vector<std::string> probeLines(const ServicesWorld& w) {
    std::vector<std::string> out;
    for (const std::string& l : w.lines)
        if (l.rfind(kProbe, 0) == 0) out.push_back(l);
    return out;
}

// The comparison is exact, so the spaces around the commas and the one at the end are part of the
// expected line.
std::string probeLine(int verts, int tris, int fps) {
    return fmt::format("{}{} , Polygons(Tris) : {} , FPS : {} ", kProbe, verts, tris, fps);
}

// A mesh with `vertices` points and `indices` triangle indices (all zero).
std::shared_ptr<const qv::Mesh> meshOf(int vertices, int indices) {
    auto m = std::make_shared<qv::Mesh>();
    m->setPositions(std::vector<qv::Vec3>(static_cast<size_t>(vertices), qv::Vec3(0)));
    m->setTriangles(std::vector<uint32_t>(static_cast<size_t>(indices), 0u));
    return m;
}

// q and -q stand for the same rotation, hence the absolute value. The dot product is the cosine of
// half the angle between them, so the limit allows a difference of about half a degree.
bool near(qv::Quat a, qv::Quat b) {
    return std::abs(glm::dot(a, b)) > 1.0f - 1e-5f;
}

} // namespace

// The windows are one second of game time long, so the frame length sets the rate: 30 and 45
// frames per second are low enough to be logged, 60 is not.
TEST(PolygonCounter, LogsOnlyTheWindowsBelowTheFloor) {
    struct Case {
        float dt;
        int lines; // over five seconds
        int fps;   // in each line
    } cases[] = {{1.0f / 60.0f, 0, 0}, {1.0f / 30.0f, 4, 30}, {1.0f / 45.0f, 4, 45}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.dt);
        ServicesWorld w;
        w.world.createObject("Tools").addComponent<PolygonCounter>();
        // Adding 0.5 before the cast rounds to the nearest count (300, 150 and 225 ticks), where
        // plain truncation could lose a tick to float error.
        for (int i = 0; i < static_cast<int>(5.0f / c.dt + 0.5f); ++i)
            w.world.tick(c.dt);
        std::vector<std::string> lines = probeLines(w);
        EXPECT_NEAR(static_cast<int>(lines.size()), c.lines, 1);
        for (size_t i = 1; i < lines.size(); ++i) // the first window also has the start frame
            EXPECT_EQ(lines[i], probeLine(0, 0, c.fps));
    }
}

// One long frame leaves several windows overdue. They are closed one per frame instead of all at
// once, and each closing moves nextTime by exactly one second, so the schedule does not drift to
// the time of the late frame.
TEST(PolygonCounter, AfterALongFrameEachFrameClosesOneOverdueWindow) {
    ServicesWorld w;
    PolygonCounter& probe = w.world.createObject("Tools").addComponent<PolygonCounter>();
    for (int i = 0; i < 30; ++i)
        w.world.tick(kDt);
    // A frame that moves the game clock five seconds.
    w.world.setTimeScale(5.0f / qv::Time::kMaxDelta);
    // The scale makes the clock jump five seconds while the unscaled step stays at kMaxDelta. The
    // clock goes from about 0.5 to 5.5 and passes the window ends at about 1.02, 2.02, 3.02, 4.02
    // and 5.02.
    w.world.tick(qv::Time::kMaxDelta);
    w.world.setTimeScale(1.0f);
    for (int i = 0; i < 4; ++i)
        w.world.tick(kDt);
    std::vector<std::string> lines = probeLines(w);
    ASSERT_EQ(lines.size(), 5u);
    // The first window holds the 30 short frames and the long one, which closes it.
    EXPECT_EQ(lines[0], probeLine(0, 0, 31));
    // The four frames after it each close one overdue window that contains only that frame, hence
    // a rate of 1.
    for (size_t i = 1; i < 5; ++i)
        EXPECT_EQ(lines[i], probeLine(0, 0, 1)) << i;
    // The windows stay one second apart from the first.
    EXPECT_NEAR(probe.nextTime, 1.0 / 60.0 + 6.0, 1e-4);
    // The clock is at about 5.6 and the next window ends at about 6.02, so nothing is overdue any
    // more.
    w.world.tick(kDt);
    EXPECT_EQ(probeLines(w).size(), 5u);

    // With the clock stopped no window closes.
    w.world.setTimeScale(0.0f);
    // 300 ticks are five seconds of unscaled time, enough for several windows if they did not
    // follow the game clock.
    for (int i = 0; i < 300; ++i)
        w.world.tick(kDt);
    EXPECT_EQ(probeLines(w).size(), 5u);
}

// Calls the count directly with a rate of 7, without a tick. The totals are 1000 + 4 + 3 = 1007
// vertices and 600 + 2 + 1 = 603 triangles.
TEST(PolygonCounter, CountsTheMeshesOfActiveObjects) {
    ServicesWorld w;
    qv::GameObject& figure = w.world.createObject("Figure");
    figure.addComponent<qv::MeshRenderer>(meshOf(1000, 1800)); // 1000 vertices, 600 triangles
    qv::GameObject& both = figure.createChild("Both");
    both.addComponent<qv::MeshRenderer>(meshOf(4, 7)); // 7 indices: 2 whole triangles
    both.addComponent<qv::MeshRenderer>(meshOf(3, 3));
    // A renderer without a mesh must be passed over, not dereferenced.
    both.addComponent<qv::MeshRenderer>(); // no mesh
    qv::GameObject& off = w.world.createObject("Off");
    off.addComponent<qv::MeshRenderer>(meshOf(50, 60));
    off.createChild("Under").addComponent<qv::MeshRenderer>(meshOf(50, 60));
    // Switching off the parent has to leave out the child "Under" too, although the child itself
    // was never switched off.
    off.setActive(false);
    qv::GameObject& going = w.world.createObject("Going");
    going.addComponent<qv::MeshRenderer>(meshOf(50, 60));
    // No tick follows before the count, so an object marked for destruction must be left out at
    // once.
    going.destroy();

    PolygonCounter& probe = w.world.createObject("Tools").addComponent<PolygonCounter>();
    probe.PolygonCount(7);
    EXPECT_EQ(probe.vertices, 1007);
    EXPECT_EQ(probe.polygons, 603);
    EXPECT_EQ(w.lines.back(), probeLine(1007, 603, 7));
}

namespace {

// A world with a fixed screen size, a ScreenShot component and helpers that send input through the
// real queue. Shots are judged by the files they leave in the data folder.
struct ShotRig {
    ServicesWorld w;
    ScreenShot* shot = nullptr;

    ShotRig() {
        w.world.input().setScreenSize(540, 960);
        shot = &w.world.createObject("Tools").addComponent<ScreenShot>();
        // One frame without input, so the component is already running when a test sends its first
        // key.
        w.world.tick(kDt);
    }
    // Press and release go into separate frames, so each call is a new key press. The two ticks
    // also finish the capture: tests look for the file as soon as this returns.
    void press(qv::Key k) {
        w.world.input().queueEvent({qv::InputEvent::Type::KeyDown, {}, 0, 0, k});
        w.world.tick(kDt);
        w.world.input().queueEvent({qv::InputEvent::Type::KeyUp, {}, 0, 0, k});
        w.world.tick(kDt);
    }
    // A mouse click at pixels from the top left.
    void click(float x, float y) {
        // Input positions have y pointing up, so a distance from the top is taken from the height
        // of 960: click(30, 20) lands at (30, 940).
        qv::Vec2 p(x, 960.0f - y);
        // The pointer is moved in the same frame before the button goes down, so the press and the
        // pointer position agree.
        w.world.input().queueEvent({qv::InputEvent::Type::MouseMove, p});
        w.world.input().queueEvent({qv::InputEvent::Type::MouseDown, p, 0});
        w.world.tick(kDt);
        w.world.input().queueEvent({qv::InputEvent::Type::MouseUp, p, 0});
        w.world.tick(kDt);
    }
    // Sorted because directory iteration has no fixed order. Before the first shot the folder does
    // not exist and the list is empty.
    std::vector<std::string> shots() const {
        std::vector<std::string> out;
        fs::path dir = fs::path(w.dataDir) / "ScreenShots";
        if (fs::is_directory(dir))
            for (const auto& e : fs::directory_iterator(dir))
                out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
};

} // namespace

// A fixed std::tm makes the text predictable. Its year counts from 1900 and its month from 0, so
// tm_mon = 2 must come out as "03".
TEST(ScreenShot, TimeStampsInBothStyles) {
    std::tm t{};
    t.tm_year = 2027 - 1900;
    t.tm_mon = 2; // March
    t.tm_mday = 5;
    t.tm_hour = 14;
    t.tm_min = 7;
    t.tm_sec = 9;
    using S = ScreenShot::TIME_STAMP;
    EXPECT_EQ(ScreenShot::getTimeStamp(S::MMDDHHMMSS, t), "0305140709");
    EXPECT_EQ(ScreenShot::getTimeStamp(S::YYYYMMDDHHMMSS, t), "20270305140709");
    // A value outside the enumeration falls back to the long style with the year.
    EXPECT_EQ(ScreenShot::getTimeStamp(static_cast<S>(7), t), "20270305140709");
    // Without a given time the current one is used, so only the shape, ten digits, can be checked.
    std::regex now("\\d{10}");
    EXPECT_TRUE(std::regex_match(ScreenShot::getTimeStamp(S::MMDDHHMMSS), now));
}

TEST(ScreenShot, PTakesAShotIntoTheScreenShotsFolderMadeOnTheFirstShot) {
    ShotRig rig;
    EXPECT_FALSE(fs::exists(fs::path(rig.w.dataDir) / "ScreenShots"));
    rig.press(qv::Key::P);
    std::vector<std::string> files = rig.shots();
    ASSERT_EQ(files.size(), 1u);
    EXPECT_TRUE(std::regex_match(files[0], std::regex("\\d{10}img\\.png"))) << files[0];
    // Built as a string because the logged folder ends with a slash, which the messages below must
    // match exactly.
    const std::string dir = rig.w.dataDir + "/ScreenShots/";
    EXPECT_TRUE(rig.w.logged("info: CreateFolder: " + dir));
    EXPECT_TRUE(rig.w.logged("info: Title: " + files[0]));
    EXPECT_TRUE(rig.w.logged("info: Directory: " + dir));
    EXPECT_EQ(rig.w.countOf("info: The path exists"), 0);

    // A second shot within the same second does not replace the first.
    rig.press(qv::Key::P);
    // Up to three shots may share one time stamp, which has a resolution of a second; three files
    // afterwards mean that each got a name of its own.
    rig.press(qv::Key::P);
    files = rig.shots();
    EXPECT_EQ(files.size(), 3u);
    // The second and third shots find the folder in place; only the first had to create it.
    EXPECT_EQ(rig.w.countOf("info: The path exists"), 2);
    EXPECT_EQ(rig.w.countContaining("CreateFolder"), 1);
    qv::Image png;
    std::string error;
    // Decoding the file proves that a complete PNG was written, and its width has to be that of
    // the rig's screen.
    EXPECT_TRUE(qv::Image::readPng(dir + files[0], png, error)) << error;
    EXPECT_EQ(png.width(), 540);
}

TEST(ScreenShot, QShowsAndHidesTheShotButtonAndTheButtonShoots) {
    ShotRig rig;
    qv::UiSystem& ui = rig.w.world.system<qv::UiSystem>();
    qv::Vec2 onButton(30,
                      960 - 20); // pixels, y up: the button spans x 10..50, y 10..30 from the top
    EXPECT_FALSE(ui.gui().covers(onButton));
    // The same click is sent again once the button is shown, so the position is known to be right
    // and only the button's visibility differs.
    rig.click(30, 20);
    EXPECT_TRUE(rig.shots().empty()) << "no button, no shot";

    rig.press(qv::Key::Q);
    EXPECT_TRUE(rig.shot->_shotButtonActive);
    EXPECT_TRUE(ui.gui().covers(onButton));
    EXPECT_FALSE(ui.gui().covers(qv::Vec2(55, 960 - 20)));
    rig.click(30, 20);
    EXPECT_EQ(rig.shots().size(), 1u);
    rig.click(60, 20); // beside it
    EXPECT_EQ(rig.shots().size(), 1u);

    rig.press(qv::Key::Q);
    EXPECT_FALSE(rig.shot->_shotButtonActive) << "Q twice: hidden again";
    EXPECT_FALSE(ui.gui().covers(onButton));
    rig.press(qv::Key::P);
    EXPECT_EQ(rig.shots().size(), 2u) << "P shoots with the button hidden";
}

// The fields are changed after the component has started, so they must be read when the shot is
// taken. Folders work with or without outer slashes. A folder that leads out of the data folder
// and a title with a path separator are refused.
TEST(ScreenShot, OtherStylesTitlesAndFoldersFromTheScene) {
    struct Case {
        std::string folder, title;
        ScreenShot::TIME_STAMP style;
        std::string subfolder, pattern; // empty pattern: refused with an error
    } cases[] = {
        {"captures", "run", ScreenShot::TIME_STAMP::YYYYMMDDHHMMSS, "captures", "\\d{14}run\\.png"},
        {"/a/b/", "img", ScreenShot::TIME_STAMP::MMDDHHMMSS, "a/b", "\\d{10}img\\.png"},
        {"/../outside/", "img", ScreenShot::TIME_STAMP::MMDDHHMMSS, "../outside", ""},
        {"/ScreenShots/", "x/y", ScreenShot::TIME_STAMP::MMDDHHMMSS, "ScreenShots", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.folder + " " + c.title);
        ShotRig rig;
        rig.shot->_screenShotFolder = c.folder;
        rig.shot->_imageTitle = c.title;
        rig.shot->_timeStampStyle = c.style;
        rig.press(qv::Key::P);
        // For the "../outside" case this is a sibling of the data folder, so a shot that had
        // escaped would be found there.
        fs::path dir = fs::path(rig.w.dataDir) / c.subfolder;
        std::vector<std::string> files;
        if (fs::is_directory(dir))
            for (const auto& e : fs::directory_iterator(dir))
                files.push_back(e.path().filename().string());
        if (c.pattern.empty()) {
            EXPECT_TRUE(files.empty());
            EXPECT_EQ(rig.w.countContaining("error: ScreenShot: "), 1);
            // A refused shot must not leave a request behind that a later frame would still carry
            // out.
            EXPECT_FALSE(rig.w.world.system<qv::RenderSystem>().hasCaptureRequests());
        } else {
            ASSERT_EQ(files.size(), 1u);
            EXPECT_TRUE(std::regex_match(files[0], std::regex(c.pattern))) << files[0];
        }
    }
}

// The parent is raised and turned so that local and world values differ: the upright pose is
// checked in world space, the sinking in local space.
TEST(Decorations, HouseStandsUprightAndSettlesIntoTheGround) {
    ServicesWorld w;
    qv::GameObject& land = w.world.createObject("Land");
    land.transform().setPosition(qv::Vec3(0, 10, 0));
    land.transform().setEulerAngles(qv::Vec3(0, 30, 0));
    qv::GameObject& house = land.createChild("House");
    house.transform().setLocalPosition(qv::Vec3(1, 2, 3));
    house.transform().setEulerAngles(qv::Vec3(12, 70, -8));
    // Read before the component is added, because the heading has to survive while pitch and roll
    // are removed.
    const float yaw = house.transform().eulerAngles().y;
    house.addComponent<HouseCtrl>();
    w.world.tick(kDt);
    EXPECT_TRUE(near(house.transform().rotation(), qv::math::euler(0, yaw, 0)));
    qv::Vec3 p = house.transform().localPosition();
    EXPECT_FLOAT_EQ(p.x, 1.0f);
    // The local height goes from 2 to 1.4, a drop of 0.6; the parent's height of 10 plays no part.
    EXPECT_NEAR(p.y, 1.4f, 1e-5f);
    EXPECT_FLOAT_EQ(p.z, 3.0f);
    w.world.tick(kDt);
    EXPECT_NEAR(house.transform().localPosition().y, 1.4f, 1e-5f) << "once only";
}

// The test adds no LineRenderer itself; after one tick the component must have provided it.
TEST(Decorations, LineDrawGivesAVerticalLineInItsOwnSpace) {
    ServicesWorld w;
    qv::GameObject& pole = w.world.createObject("Pole");
    pole.transform().setPosition(qv::Vec3(5, 0, 0));
    pole.transform().setLocalScale(qv::Vec3(1, 3, 1));
    pole.addComponent<LineDraw>();
    w.world.tick(kDt);
    auto* line = pole.getComponent<qv::LineRenderer>();
    ASSERT_NE(line, nullptr);
    EXPECT_FALSE(line->useWorldSpace);
    ASSERT_EQ(line->positionCount(), 2);
    EXPECT_EQ(line->position(0), qv::Vec3(0, -1, 0));
    EXPECT_EQ(line->position(1), qv::Vec3(0, 1, 0));
    // The local point (0, 1, 0) is stretched by the scale of 3 and then moved by 5 along x.
    EXPECT_EQ(line->worldPoints()[1], qv::Vec3(5, 3, 0)) << "follows its object";
}

// Each axis is turned by sin(time * timing) * size degrees. After 45 ticks the time is 0.75, so x
// is sin(0.75) * 10, about 6.8 degrees.
TEST(Decorations, RotateObjectWobblesWithTheGameClock) {
    ServicesWorld w;
    qv::GameObject& g = w.world.createObject("Sign");
    rotateObject& r = g.addComponent<rotateObject>();
    r.timingX = 1.0f;
    r.timingY = 2.0f;
    r.timingZ = 3.0f;
    r.sizeX = 10.0f;
    r.sizeY = 20.0f;
    r.sizeZ = 30.0f;
    qv::GameObject& still = w.world.createObject("Still");
    // This start pose must vanish: the angles are set, not added to, so sizes of 0 give no
    // rotation at all.
    still.transform().setLocalEulerAngles(qv::Vec3(5, 6, 7));
    still.addComponent<rotateObject>().timingX = 4.0f; // sizes 0
    for (int i = 0; i < 45; ++i)
        w.world.tick(kDt);
    // Taken from the world after the last tick, so the expected pose uses the same accumulated
    // time as the component.
    auto t = static_cast<float>(w.world.time().time);
    qv::Quat expected =
        qv::math::euler(std::sin(t) * 10.0f, std::sin(2 * t) * 20.0f, std::sin(3 * t) * 30.0f);
    EXPECT_TRUE(near(g.transform().localRotation(), expected));
    EXPECT_TRUE(near(still.transform().localRotation(), qv::math::identity()));

    w.world.setTimeScale(0.0f);
    qv::Quat held = g.transform().localRotation();
    w.world.tick(kDt);
    EXPECT_TRUE(near(g.transform().localRotation(), held));
}
