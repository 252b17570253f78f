/*
 * Starts the game binary with a script, turns its log file into a list of parsed lines, and
 * searches that list by text prefix. The searches work on indices into the parsed list, so a test
 * can chain them, starting each one where the last one matched.
 */
#include "GameRun.h"

#include "support/TestProcess.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <sstream>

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
    // The end is exclusive, and a negative one means the whole log.
    int end = to < 0 ? static_cast<int>(lines.size()) : to;
    for (int i = std::max(from, 0); i < end; ++i)
        if (lines[static_cast<size_t>(i)].text.rfind(prefix, 0) == 0) ++n;
    return n;
}

GameRun runGame(const std::string& args, const std::string& script) {
    test_support::TempDir dir("qv-player");
    fs::path log = dir.path() / "log.txt";
    std::string cmd = "--headless --trace --data-dir " + dir.path().string() + " --log " +
                      log.string() + " " + args;
    if (!script.empty()) cmd += " --script " + dir.file("script.txt", script);
    auto result = test_support::runGameBinary(cmd);
    GameRun run;
    run.exitCode = result.exitCode;
    run.errors = result.errors;

    std::ifstream in(log);
    std::string line;
    while (std::getline(in, line)) {
        LogLine l;
        std::istringstream ss(line);
        ss >> l.frame >> l.seconds;
        std::string rest;
        std::getline(ss, rest);
        // The first ": " ends the level, so later ones stay in the text: " info: a: b" gives
        // "info" and "a: b". Lines without it are dropped and take no index.
        size_t colon = rest.find(": ");
        if (colon == std::string::npos) continue;
        l.level = rest.substr(1, colon - 1);
        l.text = rest.substr(colon + 2);
        run.lines.push_back(std::move(l));
    }
    return run;
}

} // namespace player_test
