#include "app/InputScript.h"

#include "app/NumberText.h"
#include "engine/input/Key.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <sstream>

namespace {

std::vector<std::string> words(const std::string& line) {
    std::istringstream in(line);
    std::vector<std::string> w;
    std::string s;
    while (in >> s)
        w.push_back(s);
    return w;
}

// The rest of the line after the first `skip` words, trimmed.
std::string restAfter(const std::string& line, int skip) {
    size_t i = 0;
    for (int k = 0; k < skip; ++k) {
        while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
        while (i < line.size() && !std::isspace(static_cast<unsigned char>(line[i])))
            ++i;
    }
    while (i < line.size() && std::isspace(static_cast<unsigned char>(line[i])))
        ++i;
    size_t e = line.size();
    while (e > i && std::isspace(static_cast<unsigned char>(line[e - 1])))
        --e;
    return line.substr(i, e - i);
}

} // namespace

bool parseInputScript(const std::string& text, std::vector<ScriptCommand>& out,
                      std::string& error) {
    std::istringstream in(text);
    std::string raw;
    int lineNo = 0;
    std::vector<ScriptCommand> cmds;
    while (std::getline(in, raw)) {
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (raw.find('\0') != std::string::npos) {
            error = fmt::format("line {}: contains a NUL byte", lineNo);
            return false;
        }
        std::string line = raw.substr(0, raw.find('#'));
        auto w = words(line);
        if (w.empty()) continue;
        auto fail = [&](const std::string& what) {
            error = fmt::format("line {}: {}", lineNo, what);
            return false;
        };
        ScriptCommand c;
        c.line = lineNo;
        if (!parseFiniteFloat(w[0], c.delay) || c.delay < 0)
            return fail(fmt::format("'{}' is not a delay in seconds (0 or more)", w[0]));
        if (w.size() < 2) return fail("a command must follow the delay");
        const std::string& cmd = w[1];
        if (cmd == "wait-log") {
            c.kind = ScriptCommand::Kind::WaitLog;
            c.text = restAfter(line, 2);
            if (c.text.empty()) return fail("wait-log needs the text to wait for");
        } else if (cmd == "drag" || cmd == "touch-drag") {
            c.kind = cmd == "drag" ? ScriptCommand::Kind::Drag : ScriptCommand::Kind::TouchDrag;
            if (w.size() != 7) return fail(cmd + " takes x0 y0 x1 y1 seconds");
            float* dst[] = {&c.x0, &c.y0, &c.x1, &c.y1, &c.seconds};
            for (int k = 0; k < 5; ++k)
                if (!parseFiniteFloat(w[static_cast<size_t>(k) + 2], *dst[k]))
                    return fail(fmt::format("'{}' is not a number", w[static_cast<size_t>(k) + 2]));
            for (int k = 0; k < 4; ++k)
                if (*dst[k] < 0 || *dst[k] > 1)
                    return fail("positions are fractions of the screen, from 0 to 1");
            if (c.seconds < 0) return fail("the drag's seconds must be 0 or more");
        } else if (cmd == "tap") {
            c.kind = ScriptCommand::Kind::Tap;
            if (w.size() != 4) return fail("tap takes x y");
            if (!parseFiniteFloat(w[2], c.x0) || !parseFiniteFloat(w[3], c.y0))
                return fail("tap takes two numbers");
            if (c.x0 < 0 || c.x0 > 1 || c.y0 < 0 || c.y0 > 1)
                return fail("positions are fractions of the screen, from 0 to 1");
        } else if (cmd == "button") {
            c.kind = ScriptCommand::Kind::Button;
            c.text = restAfter(line, 2);
            if (c.text.empty()) return fail("button needs the button's name");
        } else if (cmd == "key") {
            c.kind = ScriptCommand::Kind::Key;
            if (w.size() != 3) return fail("key takes one name, or names joined with '+'");
            std::string names = w[2];
            size_t start = 0;
            while (true) {
                size_t plus = names.find('+', start);
                std::string k =
                    names.substr(start, plus == std::string::npos ? plus : plus - start);
                if (qv::keyFromName(k) == qv::Key::Unknown)
                    return fail(fmt::format("unknown key '{}'", k));
                c.keys.push_back(k);
                if (plus == std::string::npos) break;
                start = plus + 1;
            }
        } else if (cmd == "quit") {
            c.kind = ScriptCommand::Kind::Quit;
            if (w.size() != 2) return fail("quit takes no arguments");
        } else {
            return fail(fmt::format("unknown command '{}'", cmd));
        }
        cmds.push_back(std::move(c));
    }
    out = std::move(cmds);
    return true;
}
