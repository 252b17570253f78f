#pragma once
// Input scripts: UTF-8 text, one command per line, '#' starts a comment.
//   <delay> <command> <args...>
// where delay is seconds of unscaled time after the previous line finished
// (for wait-log: after the awaited line appears).
#include <cstddef>
#include <string>
#include <vector>

// A script larger than this is refused before it is parsed.
inline constexpr std::size_t kMaxInputScriptBytes = 4u << 20;

struct ScriptCommand {
    enum class Kind { WaitLog, Drag, TouchDrag, Tap, Button, Key, Screen, Quit };
    Kind kind = Kind::Quit;
    int line = 0;                         // 1-based line in the file
    float delay = 0;                      // seconds
    std::string text;                     // wait-log text, button name
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0; // fractions of the screen from the top left
    float seconds = 0;                    // drag duration
    std::vector<std::string> keys;        // key names
    int width = 0, height = 0;            // the screen's new size, pixels
};

// Parses a whole script. false with "line N: what is wrong".
bool parseInputScript(const std::string& text, std::vector<ScriptCommand>& out, std::string& error);

// `token` in quotes for a message: whole when short, else its first 40 bytes
// (never half a character), an ellipsis and its length in bytes.
std::string quotedToken(const std::string& token);
