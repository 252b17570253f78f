/*
 * Turns the text of an input script into a list of commands, one for each line that is not blank
 * or only a comment. A line passes through byte checks, loses its comment, is split into words,
 * and is then checked by the rules of its command word. The first bad line ends the parse with a
 * message giving its number. Commands gather in a local list, so the caller's list changes only
 * when the whole text is good.
 */
#include "app/InputScript.h"

#include "app/Options.h"
#include "engine/data/ValueText.h"
#include "engine/input/Key.h"
#include "engine/platform/WindowOptions.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>
#include <sstream>

namespace {

// Runs of whitespace count as one separator, so a blank line gives an empty list.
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
    // Taken from the line itself rather than from joined words, so spacing inside a name or log
    // text survives: "0.5 button Play  Now " with skip 2 gives "Play  Now". If the line has no
    // more words, the result is empty.
    size_t i = 0;
    for (int k = 0; k < skip; ++k) {
        // The cast matters: isspace is undefined for the negative values a plain char can hold in
        // UTF-8 text.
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

// Index of the first byte that does not start a well-formed UTF-8 sequence
// (no overlong forms, no surrogates, nothing past U+10FFFF); npos if none.
size_t invalidUtf8At(const std::string& s) {
    size_t i = 0;
    while (i < s.size()) {
        auto b = [&](size_t k) { return static_cast<unsigned char>(s[k]); };
        unsigned char c = b(i);
        // How many continuation bytes must follow the lead byte.
        size_t n = 0;
        unsigned lo = 0x80, hi = 0xBF; // range of the second byte
        if (c < 0x80) {
            ++i;
            continue;
        } else if (c >= 0xC2 && c <= 0xDF) {
            n = 1;
        } else if (c >= 0xE0 && c <= 0xEF) {
            n = 2;
            // After E0 a second byte below A0 would encode something under U+0800, which fits in
            // two bytes; after ED one above 9F would give a surrogate, as ED A0 80 is U+D800.
            if (c == 0xE0) lo = 0xA0;
            if (c == 0xED) hi = 0x9F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            n = 3;
            // The same at the ends of the four-byte range: F0 90 80 80 is U+10000, and F4 8F BF BF
            // is U+10FFFF.
            if (c == 0xF0) lo = 0x90;
            if (c == 0xF4) hi = 0x8F;
        } else {
            return i;
        }
        // The sequence's last byte is at i + n, so a character cut off by the end of the text is
        // reported at its lead byte. This must come before the reads below.
        if (i + n >= s.size()) return i;
        if (b(i + 1) < lo || b(i + 1) > hi) return i;
        for (size_t k = 2; k <= n; ++k)
            if (b(i + k) < 0x80 || b(i + k) > 0xBF) return i;
        i += n + 1;
    }
    return std::string::npos;
}

// Bytes outside A to Z pass unchanged, whatever the locale.
std::string lowerAscii(std::string s) {
    for (char& c : s)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return s;
}

} // namespace

bool parseInputScript(const std::string& text, std::vector<ScriptCommand>& out,
                      std::string& error) {
    // A byte-order mark at the very start is not part of the first line.
    const bool bom = text.rfind("\xEF\xBB\xBF", 0) == 0;
    // Left in place, the mark would pass the UTF-8 check but stick to the first delay and stop it
    // from being read as a number.
    std::istringstream in(bom ? text.substr(3) : text);
    std::string raw;
    int lineNo = 0;
    std::vector<ScriptCommand> cmds;
    while (std::getline(in, raw)) {
        // Counted before anything is skipped, so the numbers match what an editor shows.
        ++lineNo;
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        if (raw.find('\0') != std::string::npos) {
            error = fmt::format("line {}: contains a NUL byte", lineNo);
            return false;
        }
        // Checked before the comment is cut, so a bad byte in a comment is refused too. The
        // position is a byte count from 1 within the line.
        if (size_t bad = invalidUtf8At(raw); bad != std::string::npos) {
            error = fmt::format("line {}: not valid UTF-8 (byte {})", lineNo, bad + 1);
            return false;
        }
        // A '#' starts a comment anywhere, even inside a button name or the text of wait-log, so
        // neither can contain one.
        std::string line = raw.substr(0, raw.find('#'));
        auto w = words(line);
        if (w.empty()) continue;
        // Returns false in every case, so a check can set the message and leave in one statement.
        auto fail = [&](const std::string& what) {
            error = fmt::format("line {}: {}", lineNo, what);
            return false;
        };
        ScriptCommand c;
        c.line = lineNo;
        if (!qv::parseFiniteFloat(w[0], c.delay) || c.delay < 0)
            return fail(fmt::format("{} is not a delay in seconds (0 or more)", quotedToken(w[0])));
        if (w.size() < 2) return fail("a command must follow the delay");
        const std::string& cmd = w[1];
        if (cmd == "wait-log") {
            c.kind = ScriptCommand::Kind::WaitLog;
            c.text = restAfter(line, 2);
            if (c.text.empty()) return fail("wait-log needs the text to wait for");
        } else if (cmd == "drag" || cmd == "touch-drag") {
            c.kind = cmd == "drag" ? ScriptCommand::Kind::Drag : ScriptCommand::Kind::TouchDrag;
            if (w.size() != 7) return fail(cmd + " takes x0 y0 x1 y1 seconds");
            // In the order of the words: w[2] fills x0 and w[6] fills seconds. The range check
            // below covers only the first four, as seconds may exceed 1.
            float* dst[] = {&c.x0, &c.y0, &c.x1, &c.y1, &c.seconds};
            for (int k = 0; k < 5; ++k)
                if (!qv::parseFiniteFloat(w[static_cast<size_t>(k) + 2], *dst[k]))
                    return fail(fmt::format("{} is not a number",
                                            quotedToken(w[static_cast<size_t>(k) + 2])));
            for (int k = 0; k < 4; ++k)
                if (*dst[k] < 0 || *dst[k] > 1)
                    return fail("positions are fractions of the screen, from 0 to 1");
            if (c.seconds < 0) return fail("the drag's seconds must be 0 or more");
        } else if (cmd == "tap") {
            c.kind = ScriptCommand::Kind::Tap;
            if (w.size() != 4) return fail("tap takes x y");
            if (!qv::parseFiniteFloat(w[2], c.x0) || !qv::parseFiniteFloat(w[3], c.y0))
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
                // "A+Escape" finds the '+' at 1 and takes "a", then starts at 2, finds no more and
                // ends with "escape". A '+' is always a separator, never a key name.
                size_t plus = names.find('+', start);
                // Key names are matched without regard to case ("A", "Escape").
                std::string k = lowerAscii(
                    names.substr(start, plus == std::string::npos ? plus : plus - start));
                if (qv::keyFromName(k) == qv::Key::Unknown)
                    return fail(fmt::format("unknown key {}", quotedToken(k)));
                c.keys.push_back(k);
                if (plus == std::string::npos) break;
                start = plus + 1;
            }
        } else if (cmd == "screen") {
            c.kind = ScriptCommand::Kind::Screen;
            if (w.size() != 3) return fail("screen takes the new size, WxH");
            qv::WindowOptions size;
            std::string why;
            if (!size.parseSize(w[2], why)) return fail(why);
            if (size.width > kMaxScreenSide || size.height > kMaxScreenSide)
                return fail(fmt::format("screen size {}x{} is too large (at most {} a side)",
                                        size.width, size.height, kMaxScreenSide));
            c.width = size.width;
            c.height = size.height;
        } else if (cmd == "quit") {
            c.kind = ScriptCommand::Kind::Quit;
            if (w.size() != 2) return fail("quit takes no arguments");
        } else {
            return fail(fmt::format("unknown command {}", quotedToken(cmd)));
        }
        cmds.push_back(std::move(c));
    }
    // A script with no commands at all is valid and leaves an empty list.
    out = std::move(cmds);
    return true;
}

// Quotes a word for an error message, shortened so that a huge one cannot flood it.
std::string quotedToken(const std::string& token) {
    constexpr size_t kShown = 40;
    if (token.size() <= kShown) return "'" + token + "'";
    // Steps back while the first byte left out is a continuation byte, so no character is split.
    // With 39 ASCII letters and then a two-byte one, byte 40 is its second half, so the cut moves
    // to 39 and drops it whole.
    size_t cut = kShown;
    while (cut > 0 && (static_cast<unsigned char>(token[cut]) & 0xC0) == 0x80)
        --cut;
    return fmt::format("'{}\u2026' ({} bytes)", token.substr(0, cut), token.size());
}
