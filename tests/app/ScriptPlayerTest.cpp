/*
 * Plays short input scripts against a bare World and checks which mouse, touch and key events a
 * component sees, and in which frame. ScriptRun parses the text and steps the player and the world
 * in turn: the player acts before each tick, so Watch notes its input in that same tick. Time is
 * simulated, so expected frame numbers follow from the script's delays and the fixed frame time.
 * Other cases cover waiting for log lines, a button that is not found, and how many log lines stay
 * buffered.
 */
#include "app/ScriptPlayer.h"
#include "engine/core/World.h"

#include <gtest/gtest.h>

using namespace qv;

namespace {

// Watches what the script does to the input state, frame by frame.
struct Watch : Component {
    std::vector<std::string> seen;
    void update() override {
        Input& in = world().input();
        // The first tick reads 1 here, so with 0.1 s frames, frame n starts at (n - 1) * 0.1 s.
        auto f = world().time().frameCount;
        if (in.mouseButtonDown(0))
            seen.push_back(fmt::format("{} down {:.0f},{:.0f}", f, in.mousePosition().x,
                                       in.mousePosition().y));
        if (in.mouseButtonUp(0))
            seen.push_back(
                fmt::format("{} up {:.0f},{:.0f}", f, in.mousePosition().x, in.mousePosition().y));
        // Moves between the two ends are left out, so a touch-drag gives two entries however many
        // frames it lasts.
        for (const Touch& t : in.touches())
            if (t.phase == TouchPhase::Began || t.phase == TouchPhase::Ended)
                seen.push_back(fmt::format("{} touch {}", f,
                                           t.phase == TouchPhase::Began ? "began" : "ended"));
        if (in.keyDown(Key::Up)) seen.push_back(fmt::format("{} key up", f));
        if (in.keyDown(Key::Right)) seen.push_back(fmt::format("{} key right", f));
    }
};

struct ScriptRun {
    World w;
    Watch* watch;
    // Built on w and declared after it, so it is destroyed while the world still exists.
    std::unique_ptr<ScriptPlayer> player;
    double now = 0;
    ScriptRun(const std::string& text, ScriptPlayer::ButtonFinder finder = nullptr) {
        w.input().setScreenSize(100, 200);
        watch = &w.createObject("watch").addComponent<Watch>();
        std::vector<ScriptCommand> cmds;
        std::string err;
        // A fatal ASSERT cannot be used in a constructor, so a parse error is recorded and the
        // test goes on.
        EXPECT_TRUE(parseInputScript(text, cmds, err)) << err;
        player = std::make_unique<ScriptPlayer>(cmds, w, finder);
    }
    ScriptPlayer::Status frames(int n, float dt = 0.1f) {
        ScriptPlayer::Status s = ScriptPlayer::Status::Running;
        for (int i = 0; i < n; ++i) {
            s = player->beforeFrame(now);
            // The frame that quits or fails is not ticked, and now stays where it was.
            if (s == ScriptPlayer::Status::Quit || s == ScriptPlayer::Status::Failed) return s;
            w.tick(dt);
            // now carries over between calls. 0.1f widens to slightly more than 0.1, so two steps
            // reach a 0.2 s delay instead of falling just short.
            now += dt;
        }
        return s;
    }
};

} // namespace

TEST(ScriptPlayer, TapsAndDragsLandWithYUpAndInTheRightFrames) {
    // The drag goes down in frame 5, after the tap's release in 4, and its 0.2 s are two frames,
    // so it ends in 7. Its start, 0.9 from the top, is y 20.
    ScriptRun r("0.2 tap 0.25 0.25\n0 drag 0.5 0.9 0.5 0.1 0.2\n");
    r.frames(10);
    // Frame 3 starts at 0.2 s. A quarter from the top of a 200 px screen is y 150.
    EXPECT_EQ(r.watch->seen, (std::vector<std::string>{"3 down 25,150", "4 up 25,150",
                                                       "5 down 50,20", "7 up 50,180"}));
}

TEST(ScriptPlayer, KeysTouchesAndQuit) {
    ScriptRun r("0 key up+right\n0 touch-drag 0 0 1 1 0.1\n0 quit\n");
    EXPECT_EQ(r.frames(20), ScriptPlayer::Status::Quit);
    EXPECT_EQ(r.watch->seen, (std::vector<std::string>{"1 key up", "1 key right", "3 touch began",
                                                       "4 touch ended"}));
}

TEST(ScriptPlayer, WaitLogWaitsForALineWrittenAfterThePreviousCommand) {
    ScriptRun r("0 wait-log ready now\n0.3 tap 0.5 0.5\n");
    r.w.log().info("ready now (too early: still counts, nothing came before)");
    r.frames(2);
    // The delay counts from when the line appeared (start of frame 1).
    r.frames(5);
    ASSERT_FALSE(r.watch->seen.empty());
    // The wait is met at 0 s, and 0.3 s later is the start of frame 4.
    EXPECT_EQ(r.watch->seen[0], "4 down 50,100");
}

TEST(ScriptPlayer, MissingButtonFailsNamingIt) {
    ScriptRun r("0 button Start Button\n", [](const std::string&) { return std::nullopt; });
    EXPECT_EQ(r.frames(3), ScriptPlayer::Status::Failed);
    EXPECT_NE(r.player->failure().find("line 1"), std::string::npos);
    EXPECT_NE(r.player->failure().find("'Start Button'"), std::string::npos);

    // The finder's position is used as it is, in pixels with y up, without the scaling and flip
    // that tap coordinates get.
    ScriptRun ok("0 button Start Button\n", [](const std::string& n) {
        return n == "Start Button" ? std::optional<Vec2>(Vec2(10, 20)) : std::nullopt;
    });
    ok.frames(3);
    EXPECT_EQ(ok.watch->seen, (std::vector<std::string>{"1 down 10,20", "2 up 10,20"}));
}

// Log lines are kept only while a wait-log may still need them: not during a
// long delay, and of the lines while a wait-log waits only the first match and
// what follows it (which the next wait-log may be waiting for).
TEST(ScriptPlayer, KeepsOnlyTheLogLinesAWaitLogCanStillNeed) {
    // Three frames reach only 0.3 s, so the tap's delay still holds back the wait-log.
    ScriptRun r("1000 tap 0.5 0.5\n0 wait-log never said\n");
    r.frames(1);
    for (int i = 0; i < 10000; ++i)
        r.w.log().infof("busy line {}", i);
    r.frames(2);
    EXPECT_EQ(r.player->keptLogLines(), 0u) << "nothing waits for a line yet";

    ScriptRun waiting("0 wait-log never said\n");
    // This frame makes the wait-log the current command before the lines arrive.
    waiting.frames(1);
    for (int i = 0; i < 10000; ++i)
        waiting.w.log().infof("busy line {}", i);
    waiting.frames(2);
    EXPECT_EQ(waiting.player->keptLogLines(), 0u) << "no line has the awaited text";
}

TEST(ScriptPlayer, BackToBackWaitLogsStillSeeLinesOfTheSameFrame) {
    ScriptRun r("0 wait-log first\n0 wait-log second\n0 tap 0.5 0.5\n");
    r.frames(1);
    r.w.log().info("noise");
    r.w.log().info("the first line");
    r.w.log().info("noise");
    r.w.log().info("the second line");
    r.frames(3);
    ASSERT_FALSE(r.watch->seen.empty());
    // Both waits and the undelayed tap complete at the start of frame 2.
    EXPECT_EQ(r.watch->seen[0], "2 down 50,100");
    // A second line seen before the first does not count for it.
    ScriptRun late("0 wait-log first\n0 wait-log second\n0 tap 0.5 0.5\n");
    late.frames(1);
    // This line comes before the match for the first wait, so the second wait stays unmet and the
    // tap never happens.
    late.w.log().info("the second line");
    late.w.log().info("the first line");
    late.frames(5);
    EXPECT_TRUE(late.watch->seen.empty());
}
