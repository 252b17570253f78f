// Runs the real game binary headless and checks what it says.
#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

struct Result {
    int code = -1;
    std::string err;
};

// Runs the game with arguments (already shell-quoted), capturing standard error.
Result runGame(const std::string& args) {
    std::string cmd = std::string(QV_GAME_BINARY) + " " + args + " 2>&1 >/dev/null";
    Result r;
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.err.append(buf.data(), n);
    int status = ::pclose(p);
    r.code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

struct TempDir {
    fs::path path;
    TempDir() {
        path = fs::temp_directory_path() /
               ("qv-run-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(path);
        fs::create_directories(path);
    }
    ~TempDir() { fs::remove_all(path); }
    std::string file(const std::string& name, const std::string& text) const {
        std::ofstream(path / name) << text;
        return (path / name).string();
    }
};

std::string slurp(const fs::path& p) {
    std::ifstream in(p);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

} // namespace

TEST(Runner, BadInputStopsBeforeTheFirstFrameWithCode2) {
    TempDir t;
    struct Case {
        std::string args, says;
    } cases[] = {
        {"--headless --frobnicate", "unknown option '--frobnicate'"},
        {"--headless --dt", "--dt needs a value"},
        {"--headless --script " + (t.path / "missing.txt").string(), "cannot read script"},
        {"--headless --script " + t.file("bad.txt", "0 tap 0.5 0.5\n1 fly away\n"),
         "line 2: unknown command 'fly'"},
        {"--headless --log " + (t.path / "no" / "such" / "dir" / "l.txt").string(),
         "cannot write log file"},
    };
    for (const Case& c : cases) {
        Result r = runGame("--data-dir " + t.path.string() + " " + c.args);
        EXPECT_EQ(r.code, 2) << c.args << "\n" << r.err;
        EXPECT_NE(r.err.find(c.says), std::string::npos) << r.err;
    }
}

TEST(Runner, QuitAndMaxSecondsEndWithCode0) {
    TempDir t;
    std::string log = (t.path / "log.txt").string();
    Result q = runGame("--headless --max-seconds 100 --data-dir " + t.path.string() + " --script " +
                       t.file("q.txt", "0.5 quit\n") + " --trace --log " + log);
    EXPECT_EQ(q.code, 0) << q.err;
    // 0.5 s at 60 frames a second: 30 frames, then the quit.
    std::string text = slurp(log);
    EXPECT_NE(text.find("30 0.500 trace: run ended by quit"), std::string::npos) << text;
    std::string maxLog = (t.path / "max.txt").string();
    Result m = runGame("--headless --max-seconds 0.2 --dt 0.05 --trace --log " + maxLog +
                       " --data-dir " + t.path.string());
    EXPECT_EQ(m.code, 0) << m.err;
    EXPECT_NE(slurp(maxLog).find("4 0.200 trace: run ended by --max-seconds"), std::string::npos)
        << slurp(maxLog);
}

TEST(Runner, MissingButtonEndsWithCode3) {
    TempDir t;
    Result r = runGame("--headless --max-seconds 5 --data-dir " + t.path.string() + " --script " +
                       t.file("b.txt", "0.1 button No Such Button\n"));
    EXPECT_EQ(r.code, 3) << r.err;
    EXPECT_NE(r.err.find("'No Such Button'"), std::string::npos) << r.err;
}
