// Runs the real game binary headless and checks what it says.
#include "support/TestProcess.h"

#include <gtest/gtest.h>

using test_support::readWholeFile;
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
    auto r = runGame("--headless --max-seconds 5 --data-dir " + t.path().string() + " --script " +
                     t.file("b.txt", "0.1 button No Such Button\n"));
    EXPECT_EQ(r.exitCode, 3) << r.errors;
    EXPECT_NE(r.errors.find("'No Such Button'"), std::string::npos) << r.errors;
}
