// Runs the real game binary headless and checks what it says.
#include "app/GameApp.h"
#include "app/InputScript.h"
#include "engine/core/World.h"
#include "engine/store/DataFolder.h"
#include "support/TestProcess.h"

#include <csignal>
#include <filesystem>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using test_support::occurrences;
using test_support::readWholeFile;
using test_support::runCapturingErrors;
using test_support::TempDir;

namespace {

test_support::ProcessResult runGame(const std::string& args) {
    return test_support::runGameBinary(args);
}

std::string slurp(const std::filesystem::path& p) {
    return readWholeFile(p);
}

} // namespace

TEST(Runner, BadInputStopsBeforeTheFirstFrameWithCode2) {
    TempDir t;
    struct Case {
        std::string args, says;
    } cases[] = {
        {"--headless --frobnicate", "unknown option '--frobnicate'"},
        {"--headless --dt", "--dt needs a value"},
        {"--headless --script " + (t.path() / "missing.txt").string(), "cannot read script"},
        {"--headless --script " + t.file("bad.txt", "0 tap 0.5 0.5\n1 fly away\n"),
         "line 2: unknown command 'fly'"},
        {"--headless --log " + (t.path() / "no" / "such" / "dir" / "l.txt").string(),
         "cannot write log file"},
    };
    for (const Case& c : cases) {
        auto r = runGame("--data-dir " + t.path().string() + " " + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.errors;
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << r.errors;
    }
}

TEST(Runner, QuitAndMaxSecondsEndWithCode0) {
    TempDir t;
    std::string log = (t.path() / "log.txt").string();
    auto q = runGame("--headless --max-seconds 100 --data-dir " + t.path().string() + " --script " +
                     t.file("q.txt", "0.5 quit\n") + " --trace --log " + log);
    EXPECT_EQ(q.exitCode, 0) << q.errors;
    // 0.5 s at 60 frames a second: 30 frames, then the quit.
    std::string text = slurp(log);
    EXPECT_NE(text.find("30 0.500 trace: run ended by quit"), std::string::npos) << text;
    std::string maxLog = (t.path() / "max.txt").string();
    auto m = runGame("--headless --max-seconds 0.2 --dt 0.05 --trace --log " + maxLog +
                     " --data-dir " + t.path().string());
    EXPECT_EQ(m.exitCode, 0) << m.errors;
    EXPECT_NE(slurp(maxLog).find("4 0.200 trace: run ended by --max-seconds"), std::string::npos)
        << slurp(maxLog);
}

TEST(Runner, MissingButtonEndsWithCode3) {
    TempDir t;
    std::string script = t.file("b.txt", "# a comment\n0.1 button No Such Button\n");
    auto r = runGame("--headless --max-seconds 5 --data-dir " + t.path().string() + " --script " +
                     script);
    EXPECT_EQ(r.exitCode, 3) << r.errors;
    // The file and the line, so the script can be mended.
    EXPECT_NE(r.errors.find("quorvane: script " + script +
                            " line 2: no active, interactable button named 'No Such Button'"),
              std::string::npos)
        << r.errors;
}

// Paths that are not what the option says are refused before the first frame.
TEST(Runner, PathsThatAreNotWhatTheyClaimStopWithCode2) {
    TempDir t;
    std::filesystem::create_directories(t.path() / "a-folder");
    ASSERT_EQ(::mkfifo((t.path() / "fifo").c_str(), 0644), 0);
    std::string file = t.file("a-file", "x");
    std::string big = t.file("big.txt", std::string(kMaxInputScriptBytes + 1, '\n'));
    std::string data = " --data-dir " + (t.path() / "data").string();
    struct Case {
        std::string args, says;
    } cases[] = {
        {"--script " + (t.path() / "a-folder").string() + data,
         "cannot read script " + (t.path() / "a-folder").string() +
             ": it is a folder, not a regular file"},
        {"--script " + (t.path() / "fifo").string() + data, "it is a pipe, not a regular file"},
        {"--script " + big + data, "cannot read script " + big + ": it is larger than 4 MiB"},
        {"--log /dev/full" + data, "cannot write log file /dev/full"},
        {"--data-dir " + file, "--data-dir: the data folder " + file + " cannot be used"},
        {"--data-dir " + file + "/below", "--data-dir: the data folder " + file + "/below"},
        {"--data-dir /proc/qv-no-such-folder", "--data-dir: the data folder /proc/qv-no-such"},
    };
    for (const Case& c : cases) {
        auto r = runGame("--headless --max-seconds 1 " + c.args);
        EXPECT_EQ(r.exitCode, 2) << c.args << "\n" << r.errors;
        EXPECT_NE(r.errors.find(c.says), std::string::npos) << c.args << "\n" << r.errors;
    }
}

// Stage 1 clears on its own at this frame time about 1.5 s into the run, and
// its clear time is saved when saving is on.
const char* const kClearStageOne = "--headless --stage 1 --dt 0.25 --max-seconds 52";
const char* const kOldRecords = "quorvane-store 1\ntime_0 0x1.9p+9\nend 1\n"; // 800 s

TEST(Runner, ASecondCopyOnTheFolderPlaysWithSavingOffAndLeavesTheRecords) {
    TempDir t;
    std::filesystem::create_directories(t.path() / "data");
    t.file("data/records.txt", kOldRecords);
    {
        // The first copy of the game, holding the folder.
        qv::World first;
        qv::DataFolder& folder = first.system<qv::DataFolder>();
        folder.setRoot((t.path() / "data").string());
        std::string error;
        ASSERT_EQ(folder.claim(error), qv::DataFolder::Claim::Ready) << error;
        auto r =
            runGame(std::string(kClearStageOne) + " --data-dir " + (t.path() / "data").string());
        EXPECT_EQ(r.exitCode, 0) << r.errors;
        EXPECT_EQ(occurrences(r.errors, "saving is off"), 1u) << r.errors;
        EXPECT_NE(r.errors.find("another copy of the game is using the data folder"),
                  std::string::npos)
            << r.errors;
        EXPECT_EQ(slurp(t.path() / "data" / "records.txt"), kOldRecords);
        EXPECT_FALSE(std::filesystem::exists(t.path() / "data" / "events"));
    }
    // Alone, the same run saves its clear.
    auto r = runGame(std::string(kClearStageOne) + " --data-dir " + (t.path() / "data").string());
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(r.errors.find("saving is off"), std::string::npos) << r.errors;
    EXPECT_NE(slurp(t.path() / "data" / "records.txt"), kOldRecords);
}

// Without --data-dir, a default folder that cannot be used does not stop the
// game: it plays with saving off and says so once.
TEST(Runner, AnUnusableDefaultFolderPlaysWithSavingOff) {
    TempDir t;
    std::string file = t.file("not-a-folder", "x");
    auto r = runCapturingErrors("XDG_DATA_HOME=" + file + " " + std::string(QV_GAME_BINARY) +
                                " --headless --max-seconds 1");
    EXPECT_EQ(r.exitCode, 0) << r.errors;
    EXPECT_EQ(occurrences(r.errors, "saving is off"), 1u) << r.errors;
    EXPECT_NE(r.errors.find(file + "/quorvane cannot be used"), std::string::npos) << r.errors;
}

// A headless run asked to stop by a signal ends between frames through the
// normal exit path: exit code 0, the run's end in the log.
TEST(Runner, TermAndIntEndAHeadlessRunCleanly) {
    for (int sig : {SIGTERM, SIGINT}) {
        TempDir t;
        std::string log = (t.path() / "log.txt").string(), data = (t.path() / "data").string();
        pid_t pid = ::fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            ::execl(QV_GAME_BINARY, QV_GAME_BINARY, "--headless", "--trace", "--max-seconds",
                    "100000", "--log", log.c_str(), "--data-dir", data.c_str(),
                    static_cast<char*>(nullptr));
            ::_exit(127);
        }
        // Wait until frames run, then ask it to stop. A signal sent before the
        // game is up would test nothing, so the wait is generous (a sanitizer
        // build on a busy two-core machine starts slowly) and must succeed.
        bool running = false;
        for (int i = 0; i < 2400 && !running; ++i) {
            running = slurp(log).find("view entered Title") != std::string::npos;
            if (!running) ::usleep(50000);
        }
        if (!running) {
            ::kill(pid, SIGKILL);
            ::waitpid(pid, nullptr, 0);
        }
        ASSERT_TRUE(running) << "the game never entered the title view\n" << slurp(log);
        ASSERT_EQ(::kill(pid, sig), 0);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        EXPECT_TRUE(WIFEXITED(status)) << "ended by signal " << WTERMSIG(status);
        EXPECT_EQ(WEXITSTATUS(status), 0);
        std::string text = slurp(log);
        EXPECT_NE(text.find(sig == SIGTERM ? "trace: run ended by SIGTERM"
                                           : "trace: run ended by "
                                             "SIGINT"),
                  std::string::npos)
            << text.substr(text.size() > 400 ? text.size() - 400 : 0);
    }
}

// A DISPLAY that no X server answers must not open a window nobody sees.
TEST(Runner, NoDisplayServerEndsWithCode2AndTheHeadlessHint) {
    TempDir t;
    auto r = runCapturingErrors(
        "env -u SDL_VIDEODRIVER -u WAYLAND_DISPLAY DISPLAY=:999 timeout 60 " +
        std::string(QV_GAME_BINARY) + " --max-seconds 1 --data-dir " + t.path().string());
    EXPECT_EQ(r.exitCode, 2) << r.errors;
    EXPECT_NE(r.errors.find("--headless"), std::string::npos) << r.errors;
}
