#pragma once
// Runs the real game binary headless with tracing and reads back its log:
// each line "<frame> <seconds> <level>: <text>".
#include <string>
#include <vector>

namespace player_test {

struct LogLine {
    long frame = 0;
    double seconds = 0;
    std::string level; // info, warning, error, trace
    std::string text;
};

struct GameRun {
    int exitCode = -1;
    std::string errors; // standard error
    std::vector<LogLine> lines;

    // Index of the first line at or after `from` whose text starts with
    // `prefix` (and, when given, has this level), or -1.
    int find(const std::string& prefix, int from = 0, const std::string& level = {}) const;
    int count(const std::string& prefix, int from = 0, int to = -1) const;
};

// Runs `quorvane --headless --trace --log <tmp> <args>` with `script` (none
// when empty) and parses the log.
GameRun runGame(const std::string& args, const std::string& script = {});

} // namespace player_test
