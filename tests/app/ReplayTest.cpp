// Replays in runs of the real game binary, headless: every run's inputs are
// kept in the data folder, and `--replay` plays them back, saying whether the
// run reproduces (0), diverges (1) or the file is bad (2).
#include "game/race/ReplayFile.h"
#include "support/TestProcess.h"

#include <csignal>
#include <filesystem>
#include <fmt/format.h>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;
using test_support::TempDir;

namespace {

struct GameRun {
    int code = -1;
    std::string err, log;
};

GameRun game(const TempDir& dir, const std::string& args) {
    fs::path log = dir.path() / "log.txt";
    fs::remove(log);
    auto r = test_support::runGameBinary("--headless --log " + log.string() + " " + args);
    return {r.exitCode, r.errors, test_support::readWholeFile(log)};
}

GameRun play(const TempDir& dir, const fs::path& data, const std::string& script) {
    return game(dir, "--trace --max-seconds 400 --data-dir " + data.string() + " --script " +
                         dir.file("script.txt", script));
}

GameRun replay(const TempDir& dir, const fs::path& file, const fs::path& data) {
    return game(dir, "--replay " + file.string() + " --data-dir " + data.string());
}

ReplayFile load(const fs::path& p) {
    ReplayFile f;
    std::string error;
    EXPECT_TRUE(ReplayFile::parse(test_support::readWholeFile(p), f, error)) << p << ": " << error;
    return f;
}

void write(const fs::path& p, const std::string& bytes) {
    std::ofstream(p, std::ios::binary) << bytes;
}

// "replay: clear time recorded X s, played Y s" gives X and Y.
std::pair<std::string, std::string> clearTimes(const std::string& log) {
    std::smatch m;
    std::regex re("replay: clear time recorded (\\S+) s, played (\\S+) s");
    if (!std::regex_search(log, m, re)) return {"?", "??"};
    return {m[1], m[2]};
}

} // namespace

TEST(Replay, RunsOfEachPlayStageReproduce) {
    // One sitting: START for stage 1, then NEXT STAGE twice; mouse and finger
    // flicks, a key flick, and the pause dialog in the middle of stage 2.
    TempDir t;
    fs::path data = t.path() / "data";
    GameRun rec = play(t, data, R"(0 wait-log view entered Title
0.5 button Start Button
0 wait-log play starts
0.5 drag 0.5 0.7 0.3 0.5 0.1
1.5 touch-drag 0.5 0.5 0.5 0.7 0.1
2 drag 0.5 0.7 0.7 0.5 0.1
0 wait-log replay saved
1 button Next Stage Button
0 wait-log play starts
0.5 touch-drag 0.5 0.7 0.5 0.4 0.1
1.5 key escape
0.5 button No Button
1 drag 0.5 0.5 0.5 0.7 0.1
0 wait-log replay saved
1 button Next Stage Button
0 wait-log play starts
0.5 drag 0.5 0.7 0.3 0.5 0.1
2 key up
0 wait-log replay saved
1 quit
)");
    ASSERT_EQ(rec.code, 0) << rec.err;
    const ReplayFile::Start starts[] = {ReplayFile::Start::StartButton,
                                        ReplayFile::Start::NextStage, ReplayFile::Start::NextStage};
    for (int stage = 0; stage < 3; ++stage) {
        fs::path file = data / ReplayFile::lastRunPath(stage, 3);
        ReplayFile f = load(file);
        EXPECT_EQ(f.stageIndex, stage);
        EXPECT_EQ(f.start, starts[stage]);
        EXPECT_TRUE(f.cleared);
        EXPECT_FALSE(f.landings.empty()) << "the flicks landed";
        GameRun r = replay(t, file, data);
        EXPECT_EQ(r.code, 0) << "stage " << stage + 1 << "\n" << r.err << r.log;
        EXPECT_NE(r.log.find("replay: reproduced"), std::string::npos) << r.log;
        auto [recorded, played] = clearTimes(r.log);
        EXPECT_EQ(recorded, played);
        EXPECT_NE(r.log.find(fmt::format("landings recorded {}", f.landings.size())),
                  std::string::npos);
    }
}

TEST(Replay, AStageButtonRunReproducesAndBadFilesAreRefused) {
    TempDir t;
    fs::path data = t.path() / "data";
    fs::create_directories(data / "replays");
    // Stage 1 cleared before (so its button is there), and a damaged file
    // where the new run's replay goes: the game plays on and replaces it.
    write(data / "records.txt", "quorvane-store 1\ntime_0 0x1.9p+6\nend 1\n");
    write(data / ReplayFile::lastRunPath(0, 3), "garbage");
    GameRun rec = play(t, data, R"(0 wait-log view entered Title
0.5 button Stage Select Button
0 wait-log view entered StageSelect
0.5 button Stage Button 1
0 wait-log play starts
0.5 drag 0.5 0.7 0.3 0.5 0.1
0.5 key p
1 drag 0.5 0.5 0.5 0.7 0.1
0 wait-log replay saved
1 quit
)");
    ASSERT_EQ(rec.code, 0) << rec.err;
    const fs::path file = data / ReplayFile::lastRunPath(0, 3);
    const ReplayFile good = load(file);
    ASSERT_EQ(good.start, ReplayFile::Start::StageButton);
    EXPECT_EQ(good.view, "StageSelect");
    ASSERT_TRUE(fs::exists(data / "ScreenShots")) << "the run's P press took no screen capture";
    fs::remove_all(data / "ScreenShots");

    // Playing back changes nothing in the data folder, not even a record the
    // run would beat, nor a screen capture for the run's P press.
    const std::string records = "quorvane-store 1\ntime_0 0x1.9p+7\nend 1\n";
    write(data / "records.txt", records);
    GameRun r = replay(t, file, data);
    EXPECT_EQ(r.code, 0) << r.err << r.log;
    EXPECT_EQ(test_support::readWholeFile(data / "records.txt"), records);
    EXPECT_FALSE(fs::exists(data / "ScreenShots"));

    // The first flick's release moved: the runner jumps elsewhere, and the
    // playback says where it parts from the run.
    ReplayFile moved = good;
    size_t frame = 0;
    for (; frame < moved.frames.size(); ++frame)
        if (!moved.frames[frame].events.empty() &&
            moved.frames[frame].events.back().type == qv::InputEvent::Type::MouseUp)
            break;
    ASSERT_LT(frame, moved.frames.size());
    moved.frames[frame].events.back().position.x += 200;
    const fs::path changed = t.path() / "moved.qvreplay";
    write(changed, moved.serialize());
    r = replay(t, changed, data);
    EXPECT_EQ(r.code, 1) << r.err << r.log;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(
        r.log, m, std::regex("replay: diverges at frame (\\d+) of \\d+: ([^\\n]*) differ")))
        << r.log;
    EXPECT_GE(std::stoul(m[1]), frame + 1);
    // The jump goes elsewhere: the runner is what parts first.
    EXPECT_NE(m[2].str().find("the runner"), std::string::npos) << m[2];
    // The playback stops there: no landing of the parted run comes after it.
    const unsigned long parted = std::stoul(m[1]);
    std::smatch l;
    ASSERT_TRUE(std::regex_search(r.log, l, std::regex("played \\d+ \\(([^)]*)\\)"))) << r.log;
    std::string played = l[1];
    std::regex landing("(\\d+):\\d+@");
    for (auto it = std::sregex_iterator(played.begin(), played.end(), landing);
         it != std::sregex_iterator(); ++it)
        EXPECT_LE(std::stoul((*it)[1]), parted) << r.log;

    // Bad files: exit 2 and a message naming what is wrong, before any frame.
    std::string bytes = good.serialize();
    std::string oneByte = bytes;
    oneByte[bytes.size() / 2] ^= 0x10;
    // A file of the format before this one (its frames' digests were one number).
    std::string older = bytes;
    older.replace(8, 4, std::string("\x02\0\0\0", 4));
    struct Case {
        std::string bytes;
        const char* says;
    } cases[] = {
        {oneByte, "damaged: the checksum"},
        {older, "recorded by an older version of the game"},
        {bytes.substr(0, bytes.size() - 100), "damaged"},
        {records, "not a replay file"},
        {"", "not a replay file"},
        // Files made on purpose, checksum and all, with values no run has.
        {[&] {
             ReplayFile f = good;
             f.view = "nope";
             return f.serialize();
         }(),
         "the view 'nope' is not one of the game's views"},
        {[&] {
             ReplayFile f = good;
             f.screenWidth = f.screenHeight = 16384;
             return f.serialize();
         }(),
         "screen size 16384x16384 is outside 200..4096"},
    };
    for (const Case& c : cases) {
        write(changed, c.bytes);
        GameRun bad = replay(t, changed, data);
        EXPECT_EQ(bad.code, 2) << c.says;
        EXPECT_NE(bad.err.find("quorvane: replay " + changed.string() + ": " + c.says),
                  std::string::npos)
            << bad.err;
    }
    GameRun missing = replay(t, t.path() / "none.qvreplay", data);
    EXPECT_EQ(missing.code, 2);
    EXPECT_NE(missing.err.find("cannot read replay"), std::string::npos) << missing.err;

    // SIGTERM and SIGINT end a headless playback between frames, exit 0.
    for (int sig : {SIGTERM, SIGINT}) {
        const std::string log = (t.path() / "signal-log.txt").string();
        fs::remove(log);
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::execl(QV_GAME_BINARY, QV_GAME_BINARY, "--headless", "--log", log.c_str(), "--replay",
                    file.c_str(), "--data-dir", data.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Once the run has started, some 3,000 frames are still to come.
        bool up = false;
        for (int i = 0; i < 6000 && !up; ++i) {
            up = test_support::readWholeFile(log).find("replay: stage index") != std::string::npos;
            if (!up) ::usleep(10000);
        }
        ASSERT_EQ(::kill(pid, sig), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(up) << test_support::readWholeFile(log);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        EXPECT_NE(test_support::readWholeFile(log).find(sig == SIGTERM ? "replay: ended by SIGTERM"
                                                                       : "replay: ended by SIGINT"),
                  std::string::npos)
            << test_support::readWholeFile(log);
    }
}

TEST(Replay, ARunStartedDuringStartUpReproduces) {
    // --stage presses its button while start-up still shows the loading view
    // over the settling title: the playback must press at that same point,
    // not once the title is up.
    TempDir t;
    fs::path data = t.path() / "data";
    GameRun rec = game(t, "--trace --stage 2 --max-seconds 200 --data-dir " + data.string() +
                              " --script " + t.file("script.txt", R"(0 wait-log play starts
0.5 touch-drag 0.5 0.7 0.3 0.5 0.1
0 wait-log replay saved
0.5 quit
)"));
    ASSERT_EQ(rec.code, 0) << rec.err;
    const fs::path file = data / ReplayFile::lastRunPath(1, 3);
    EXPECT_EQ(load(file).view, "Loading");
    GameRun r = replay(t, file, data);
    EXPECT_EQ(r.code, 0) << r.err << r.log;
    EXPECT_NE(r.log.find("replay: reproduced"), std::string::npos) << r.log;
}

// A window resized or a phone turned during the run: the screen's new sizes
// are kept with their frames and played back there, so the run reproduces;
// the same file without them parts from the run.
TEST(Replay, ARunWithScreenSizeChangesReproduces) {
    TempDir t;
    fs::path data = t.path() / "data";
    GameRun rec = game(t, "--trace --stage 1 --max-seconds 200 --data-dir " + data.string() +
                              " --script " + t.file("script.txt", R"(0 wait-log play starts
0.5 drag 0.5 0.7 0.3 0.5 0.1
0.5 screen 960x540
0.5 drag 0.5 0.7 0.7 0.5 0.1
1 screen 540x960
0.5 touch-drag 0.5 0.5 0.5 0.7 0.1
0 wait-log replay saved
0.5 quit
)"));
    ASSERT_EQ(rec.code, 0) << rec.err;
    const fs::path file = data / ReplayFile::lastRunPath(0, 3);
    ReplayFile run = load(file);
    std::vector<ReplayFile::Frame::Screen> sizes;
    std::string where; // the verdict's "960x540@N 540x960@M"
    for (size_t k = 0; k < run.frames.size(); ++k) {
        const ReplayFile::Frame& f = run.frames[k];
        if (!f.screen) continue;
        sizes.push_back(*f.screen);
        where += fmt::format("{}{}x{}@{}", where.empty() ? "" : " ", f.screen->width,
                             f.screen->height, k + 1);
    }
    ASSERT_EQ(sizes.size(), 2u);
    EXPECT_EQ(sizes[0].width, 960);
    EXPECT_EQ(sizes[0].height, 540);
    EXPECT_EQ(sizes[1].width, 540);
    GameRun r = replay(t, file, data);
    EXPECT_EQ(r.code, 0) << r.err << r.log;
    EXPECT_NE(r.log.find("replay: reproduced"), std::string::npos) << r.log;
    // The verdict says where the screen changed, in the file and in the playback.
    EXPECT_NE(r.log.find("replay: screen sizes recorded " + where + ", played " + where),
              std::string::npos)
        << r.log;

    for (ReplayFile::Frame& f : run.frames)
        f.screen.reset();
    const fs::path unturned = t.path() / "unturned.qvreplay";
    write(unturned, run.serialize());
    r = replay(t, unturned, data);
    EXPECT_EQ(r.code, 1) << r.log;
}
