/*
 * Gives tests scratch folders, child processes and text helpers. runGameBinary() goes through
 * runCapturingErrors(), which hands the line to a shell, so quoting is up to the caller.
 */
#include "support/TestProcess.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace test_support {

TempDir::TempDir(const std::string& prefix) {
    static std::atomic<int> counter{0};
    // The process id separates test processes running side by side, the counter the folders within
    // one: qv-test-4321-0, then qv-test-4321-1.
    path_ = fs::temp_directory_path() /
            (prefix + "-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(path_);
    fs::create_directories(path_);
}

TempDir::~TempDir() {
    std::error_code ec;
    fs::remove_all(path_, ec);
}

std::string TempDir::file(const std::string& name, const std::string& text) const {
    std::ofstream(path_ / name, std::ios::binary) << text;
    return (path_ / name).string();
}

ProcessResult runCapturingErrors(const std::string& commandLine) {
    ProcessResult r;
    // The order matters: standard error is pointed at the pipe first, then standard output alone
    // is dropped. Swapped, both would be lost.
    std::string cmd = commandLine + " 2>&1 >/dev/null";
    FILE* p = ::popen(cmd.c_str(), "r");
    if (!p) return r;
    std::array<char, 4096> buf;
    size_t n;
    while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
        r.errors.append(buf.data(), n);
    int status = ::pclose(p);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

ProcessResult runGameBinary(const std::string& args) {
    return runCapturingErrors(std::string(QV_GAME_BINARY) + " " + args);
}

std::string readWholeFile(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    // Steps on by one character, not by the match's length, so "aa" occurs twice in "aaa".
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

} // namespace test_support
