#include "GameRun.h"

#include <array>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace player_test {

int GameRun::find(const std::string& prefix, int from, const std::string& level) const {
    for (int i = std::max(from, 0); i < static_cast<int>(lines.size()); ++i) {
        const LogLine& l = lines[static_cast<size_t>(i)];
        if (l.text.rfind(prefix, 0) == 0 && (level.empty() || l.level == level)) return i;
    }
    return -1;
}

int GameRun::count(const std::string& prefix, int from, int to) const {
    int n = 0;
    int end = to < 0 ? static_cast<int>(lines.size()) : to;
    for (int i = std::max(from, 0); i < end; ++i)
        if (lines[static_cast<size_t>(i)].text.rfind(prefix, 0) == 0) ++n;
    return n;
}

GameRun runGame(const std::string& args, const std::string& script) {
    static std::atomic<int> counter{0};
    fs::path dir = fs::temp_directory_path() /
                   ("qv-player-" + std::to_string(::getpid()) + "-" + std::to_string(counter++));
    fs::remove_all(dir);
    fs::create_directories(dir);
    fs::path log = dir / "log.txt";
    std::string cmd = std::string(QV_GAME_BINARY) + " --headless --trace --data-dir " +
                      dir.string() + " --log " + log.string() + " " + args;
    if (!script.empty()) {
        std::ofstream(dir / "script.txt") << script;
        cmd += " --script " + (dir / "script.txt").string();
    }
    cmd += " 2>&1 >/dev/null";

    GameRun run;
    if (FILE* p = ::popen(cmd.c_str(), "r")) {
        std::array<char, 4096> buf;
        size_t n;
        while ((n = fread(buf.data(), 1, buf.size(), p)) > 0)
            run.errors.append(buf.data(), n);
        int status = ::pclose(p);
        run.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        LogLine l;
        std::istringstream ss(line);
        ss >> l.frame >> l.seconds;
        std::string rest;
        std::getline(ss, rest);
        size_t colon = rest.find(": ");
        if (colon == std::string::npos) continue;
        l.level = rest.substr(1, colon - 1);
        l.text = rest.substr(colon + 2);
        run.lines.push_back(std::move(l));
    }
    std::error_code ec;
    fs::remove_all(dir, ec);
    return run;
}

} // namespace player_test
