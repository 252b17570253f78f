// The development tools and the event records in runs of the real game
// binary, headless: what lands in the data folder.
#include "support/TestProcess.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <regex>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct GameRun {
    int code = -1;
    std::string err, log;
    fs::path data;
};

using test_support::TempDir;

std::string slurp(const fs::path& p) {
    return test_support::readWholeFile(p);
}

// Runs the game headless with a script; the data folder is <dir>/data.
GameRun runGame(const TempDir& dir, const std::string& args, const std::string& script) {
    std::string scriptFile = dir.file("script.txt", script);
    GameRun r;
    r.data = dir.path() / "data";
    auto run = test_support::runGameBinary("--headless --data-dir " + r.data.string() + " --log " +
                                           (dir.path() / "log.txt").string() + " --script " +
                                           scriptFile + " " + args);
    r.code = run.exitCode;
    r.err = run.errors;
    r.log = slurp(dir.path() / "log.txt");
    return r;
}

std::vector<fs::path> pngs(const fs::path& dir) {
    std::vector<fs::path> out;
    if (fs::is_directory(dir))
        for (const auto& e : fs::directory_iterator(dir))
            if (e.path().extension() == ".png") out.push_back(e.path());
    return out;
}

bool isPng(const fs::path& p) {
    std::string head = slurp(p).substr(0, 8);
    return head == std::string("\x89PNG\r\n\x1a\n", 8);
}

size_t count(const std::string& text, const std::string& what) {
    return test_support::occurrences(text, what);
}

} // namespace

TEST(DevelopmentRun, CapturesWithTheShotButtonAndWithP) {
    TempDir t;
    // Q shows the "Shot" button at the top left (x 10..50, y 10..30 pixels of
    // 540 x 960): a tap on it takes a shot; Q again hides it, and a tap there
    // then takes none; P takes one whatever the button does.
    GameRun r = runGame(t, "--max-seconds 30",
                        "0.5 key q\n"
                        "0.2 tap 0.0556 0.0208\n"
                        "0.2 key q\n"
                        "0.2 tap 0.0556 0.0208\n"
                        "0.2 key p\n"
                        "0.2 quit\n");
    ASSERT_EQ(r.code, 0) << r.err;
    std::vector<fs::path> shots = pngs(r.data / "ScreenShots");
    ASSERT_EQ(shots.size(), 2u) << r.log;
    for (const fs::path& p : shots) {
        EXPECT_TRUE(std::regex_match(p.filename().string(), std::regex("\\d{10}img(-\\d+)?\\.png")))
            << p;
        EXPECT_TRUE(isPng(p)) << p;
    }
    const std::string dir = (r.data / "ScreenShots").string() + "/";
    EXPECT_EQ(count(r.log, "info: CreateFolder: " + dir + "\n"), 1u) << r.log;
    EXPECT_EQ(count(r.log, "info: The path exists\n"), 1u);
    EXPECT_EQ(count(r.log, "info: Directory: " + dir + "\n"), 2u);
    EXPECT_EQ(count(r.log, "screen capture (headless, a plain picture): " + dir), 2u);
    for (const char* trouble : {"ScreenShot", "screen capture failed", "app events"})
        EXPECT_EQ(r.err.find(trouble), std::string::npos) << r.err;
}

TEST(DevelopmentRun, ClearingStageOneIsRecordedAsAnAppEvent) {
    TempDir t;
    GameRun r = runGame(t, "--stage 1 --max-seconds 200", "0 wait-log 最後に到達\n0.5 quit\n");
    ASSERT_EQ(r.code, 0) << r.err;
    std::string events = slurp(r.data / "events" / "app-events.jsonl");
    std::istringstream lines(events);
    std::vector<std::string> kept;
    for (std::string l; std::getline(lines, l);)
        kept.push_back(l);
    ASSERT_EQ(kept.size(), 2u) << events;
    EXPECT_NE(kept[0].find("\"kind\":\"activate_app\""), std::string::npos) << kept[0];
    EXPECT_NE(kept[1].find("\"kind\":\"app_event\""), std::string::npos);
    EXPECT_NE(kept[1].find("\"name\":\"Quorvane clear stage index\",\"value\":0,"
                           "\"parameters\":{\"fb_content_id\":\"stage_clear\","
                           "\"fb_description\":\"clear stage index.\",\"fb_success\":\"1\"}}"),
              std::string::npos)
        << kept[1];
    // The clear is reported before the UI hears of it.
    size_t reported = r.log.find("info: app event Quorvane clear stage index 0 ");
    size_t told = r.log.find("info: OnReceive_StageClear called");
    ASSERT_NE(reported, std::string::npos) << r.log;
    EXPECT_LT(reported, told);
}
