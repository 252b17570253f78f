/*
 * Turns the command line into an Options struct, driven by one table in which each entry holds an
 * option's name, help and the function that stores its value. parseOptions looks up each argument
 * there, checks the value's text, lets the entry store it, and tests for options that exclude each
 * other once all arguments are read. The usage text and the list of forms are built from the same
 * table, so a new entry shows up in both without further work. optionWarnings works later, from
 * the filled struct alone, which is why some entries also set a "Given" flag.
 */
#include "app/Options.h"

#include "engine/data/ValueText.h"
#include "game/online/ChallengeCode.h"
#include "game/online/PlayerName.h"
#include "game/online/ServerAddress.h"
#include "game/ui/UIManager.h"

#include <fmt/format.h>

#include <functional>

namespace {

using qv::ValueKind;

// One option: how the usage text shows it and what it does with its value.
// The usage text, the parser and the README's table (a test checks it) all
// follow this one list.
struct OptionSpec {
    const char* name;
    // parseOptions also goes by this: an option with a value name consumes the next argument, a
    // switch does not.
    const char* value; // what the value is, as the usage text names it; null: a switch
    // Handed to qv::valueTextProblem before apply runs; for a switch it is not looked at.
    ValueKind kind;    // numbers and sizes may not carry a '+'
    std::string help;  // '\n' starts another line of the usage text
    // Takes the value (empty for a switch); false with `error` set.
    std::function<bool(Options&, const std::string& value, std::string& error)> apply;
    // A second spelling the parser accepts. The usage text and optionForms show the name alone.
    const char* alias = nullptr;
};

// An option that names a path: its value must not be empty.
bool takePath(std::string& field, const char* option, const char* what, const std::string& v,
              std::string& error) {
    // parseOptions lets an empty value through unchecked so that this message can name what is
    // missing: --log "" gives "--log needs a file name".
    if (v.empty()) {
        error = fmt::format("{} needs {}", option, what);
        return false;
    }
    field = v;
    return true;
}

// "WxH" with both sides in [lo, hi].
bool takeSize(const std::string& v, int lo, int hi, int& w, int& h) {
    int a = 0, b = 0;
    // The parse comes first, so the limits are tested on parsed sides. With limits 200 and 4096,
    // 540x960 passes and 540x5000 fails on its height. w and h are written after this test, so a
    // refused size leaves the earlier one whole.
    if (!qv::parseSize(v, a, b) || a < lo || b < lo || a > hi || b > hi) return false;
    w = a;
    h = b;
    return true;
}

const std::vector<OptionSpec>& optionTable() {
    // Built on the first call and kept for the rest of the run, so pointers and references to
    // entries stay valid. The order here is the order of the usage text. The switches return the
    // value of their assignment, which is true and so also reports success.
    static const std::vector<OptionSpec> table = {
        {"--headless", nullptr, ValueKind::Text, "no window, no sound device; fixed frame time",
         [](Options& o, const std::string&, std::string&) { return o.headless = true; }},
        {"--dt", "SECONDS", ValueKind::Number,
         "frame time of a headless run (default 1/60, at least 0.0001)",
         [](Options& o, const std::string& v, std::string& error) {
             float f;
             // f has no value until the parse succeeds, so the parse must stay first in this
             // condition. Both ends are allowed: 1 passes, 1.5 is refused.
             if (!qv::parseFiniteFloat(v, f) || f < kMinFrameTime || f > 1.0f) {
                 error = fmt::format("--dt '{}': expected seconds from {} to 1", v, kMinFrameTime);
                 return false;
             }
             o.dt = f;
             // Stores the flag and returns true in one go. The flag is needed because a typed
             // value may equal the default, and optionWarnings must still know that --dt was
             // given.
             return o.dtGiven = true;
         }},
        {"--max-seconds", "S", ValueKind::Number,
         "stop after S seconds of unscaled time (headless default 600)",
         [](Options& o, const std::string& v, std::string& error) {
             float f;
             // Zero is accepted and differs from leaving the option out, since maxSeconds is an
             // optional: a stored 0 still counts as present.
             if (!qv::parseFiniteFloat(v, f) || f < 0.0f) {
                 error =
                     fmt::format("--max-seconds '{}': expected a number of seconds, 0 or more", v);
                 return false;
             }
             o.maxSeconds = f;
             return true;
         }},
        {"--seed", "N", ValueKind::Number, "seed of the shared random generator at start-up",
         [](Options& o, const std::string& v, std::string& error) {
             int n;
             if (!qv::parseWholeNumber(v, n)) {
                 error = fmt::format("--seed '{}': expected a whole number", v);
                 return false;
             }
             // Every whole number that fits is a seed, 0 included; the optional tells a given 0
             // from no seed at all.
             o.seed = n;
             return true;
         }},
        {"--data-dir", "DIR", ValueKind::Text, "the data folder (records, screenshots, events)",
         [](Options& o, const std::string& v, std::string& error) {
             return takePath(o.dataDir, "--data-dir", "a folder", v, error);
         }},
        {"--log", "FILE", ValueKind::Text, "write the development log there, one entry per line",
         [](Options& o, const std::string& v, std::string& error) {
             return takePath(o.logFile, "--log", "a file name", v, error);
         }},
        {"--trace", nullptr, ValueKind::Text,
         "prefix log lines with frame and time; log engine events",
         [](Options& o, const std::string&, std::string&) { return o.trace = true; }},
        {"--script", "FILE", ValueKind::Text, "drive the game with an input script",
         [](Options& o, const std::string& v, std::string& error) {
             return takePath(o.scriptFile, "--script", "a file name", v, error);
         }},
        {"--replay", "FILE", ValueKind::Text,
         "play a recorded run back: headless, check that it\n"
         "reproduces (exit 0, 1 when it diverges); in a window,\n"
         "watch it (Space pauses, the right arrow: double speed)",
         [](Options& o, const std::string& v, std::string& error) {
             return takePath(o.replayFile, "--replay", "a file name", v, error);
         }},
        {"--screen", "WxH", ValueKind::Number,
         fmt::format("screen size of a headless run (default 540x960, at most {0}x{0})",
                     kMaxScreenSide),
         [](Options& o, const std::string& v, std::string& error) {
             // Writes both fields or neither. The upper limit is the constant that the help text
             // and the message print, so the three change together.
             if (!takeSize(v, 200, kMaxScreenSide, o.screenWidth, o.screenHeight)) {
                 error = fmt::format("--screen '{}': expected WxH, each from 200 to {}", v,
                                     kMaxScreenSide);
                 return false;
             }
             return o.screenGiven = true;
         }},
        {"--window", "WxH", ValueKind::Number, "window size (default 540x960)",
         [](Options& o, const std::string& v, std::string& error) {
             // The window has its own upper limit, written out here and again in the message;
             // change both together.
             if (!takeSize(v, 200, 16384, o.windowWidth, o.windowHeight)) {
                 error = fmt::format("--window '{}': expected WxH, each from 200 to 16384", v);
                 return false;
             }
             return o.windowGiven = true;
         }},
        {"--fullscreen", nullptr, ValueKind::Text, "fullscreen window",
         [](Options& o, const std::string&, std::string&) { return o.fullscreen = true; }},
        {"--stage", "N", ValueKind::Number,
         fmt::format("after start-up, start stage N (1-{}) as its button does",
                     UIManager::kSelectableStages),
         [](Options& o, const std::string& v, std::string& error) {
             int n;
             // This wider range comes first, so 11 is answered with "from 1 to 10", while a number
             // within 1 to 10 but past the selectable stages gets the message below.
             if (!qv::parseWholeNumber(v, n) || n < 1 || n > 10) {
                 error =
                     fmt::format("--stage '{}': expected a stage button number from 1 to 10", v);
                 return false;
             }
             // As the stage-select view: the buttons after these are "coming soon".
             if (n > UIManager::kSelectableStages) {
                 error =
                     fmt::format("--stage '{}': stage button {} cannot be pressed yet (buttons 1 "
                                 "to {} can)",
                                 v, n, UIManager::kSelectableStages);
                 return false;
             }
             // Being at least 1 is not what marks the stage as given: later tests such as "if
             // (o.stage)" ask whether the optional holds a value.
             o.stage = n;
             return true;
         }},
        {"--challenge", "CODE", ValueKind::Text,
         "after start-up, race the run of a challenge link (its code;\nneeds a race server)",
         [](Options& o, const std::string& v, std::string& error) {
             std::optional<std::string> code = ChallengeCode::normalised(v);
             if (!code) {
                 // The value is not echoed: a link's address may carry anything.
                 error = "--challenge: expected a challenge code, 6 letters and digits";
                 return false;
             }
             // The normalised code is stored, not the text as typed, so later code sees one form.
             o.challenge = *code;
             return true;
         }},
        {"--autopilot", nullptr, ValueKind::Text,
         "headless: play --stage (default 1) by itself, searching\n"
         "flick plans; print the best time, write the best run as\n"
         "replays/autopilot-stage-N.qvreplay in the data folder",
         [](Options& o, const std::string&, std::string&) { return o.autopilot = true; }},
        {"--autopilot-runs", "N", ValueKind::Number,
         "whole runs the autopilot may play (1 to 10000, default 60)",
         [](Options& o, const std::string& v, std::string& error) {
             int n;
             if (!qv::parseWholeNumber(v, n) || n < 1 || n > 10000) {
                 error = fmt::format(
                     "--autopilot-runs '{}': expected a whole number from 1 to 10000", v);
                 return false;
             }
             o.autopilotRuns = n;
             // The default is 60, so a typed 60 could not be told from no option without this
             // flag; optionWarnings uses it when --autopilot is missing.
             return o.autopilotRunsGiven = true;
         }},
        {"--autopilot-wav", "FILE", ValueKind::Text,
         "the autopilot's best run's sound, written as a WAV file",
         [](Options& o, const std::string& v, std::string&) {
             o.autopilotWav = v;
             return true;
         }},
        {"--server", "URL", ValueKind::Text,
         "race against the world on the race server at URL\n"
         "(http(s)://host:port); none: the game plays offline",
         [](Options& o, const std::string& v, std::string& error) {
             std::string why;
             // Fills o.server itself, so the struct receives what ServerAddress makes of the URL.
             // The reason for a refusal comes back in why and is put behind the option and its
             // value.
             if (!ServerAddress::origin(v, o.server, why)) {
                 error = fmt::format("--server '{}': {}", v, why);
                 return false;
             }
             return true;
         }},
        {"--name", "NAME", ValueKind::Text,
         "the player's name on the race server (3 to 16 letters,\n"
         "digits, spaces, '-' and '_')",
         [](Options& o, const std::string& v, std::string& error) {
             std::string why;
             // The name rules live in PlayerName; here its reason is only wrapped with the
             // option's name.
             if (!PlayerName::valid(v, why)) {
                 error = fmt::format("--name '{}': {}", v, why);
                 return false;
             }
             o.playerName = v;
             return true;
         }},
        {"--demo", nullptr, ValueKind::Text, "the engine demo scene",
         [](Options& o, const std::string&, std::string&) { return o.demo = true; }},
        {"--help", nullptr, ValueKind::Text, "this text",
         [](Options& o, const std::string&, std::string&) { return o.help = true; }, "-h"},
    };
    return table;
}

std::string formOf(const OptionSpec& spec) {
    // Gives "--dt SECONDS" for an option with a value and plain "--headless" for a switch.
    return spec.value ? fmt::format("{} {}", spec.name, spec.value) : spec.name;
}

} // namespace

std::vector<std::string> optionForms() {
    std::vector<std::string> out;
    for (const OptionSpec& spec : optionTable())
        out.push_back(formOf(spec));
    return out;
}

const char* optionsUsage() {
    // The static string is built once and lives on, so the returned pointer stays valid after the
    // call and is the same each time.
    static const std::string text = [] {
        std::string t = "usage: quorvane [options]\n";
        for (const OptionSpec& spec : optionTable()) {
            std::string form = formOf(spec);
            size_t start = 0;
            // Cuts the help at each line break. For "ab\ncd", of size 5, the pieces start at 0 and
            // 3; then start becomes 6 and the loop ends. The test is <= so that an empty help text
            // still prints its option's line.
            for (bool first = true; start <= spec.help.size(); first = false) {
                size_t end = spec.help.find('\n', start);
                if (end == std::string::npos) end = spec.help.size();
                // The first piece carries the form, later ones an empty string padded to the same
                // 22 columns, so continuation lines stand under the help text. A form longer than
                // 22 would not be cut but would push its help to the right.
                t += fmt::format("  {:<22}{}\n", first ? form : "",
                                 spec.help.substr(start, end - start));
                start = end + 1;
            }
        }
        return t;
    }();
    return text.c_str();
}

std::vector<std::string> optionWarnings(const Options& o) {
    std::vector<std::string> out;
    // Adds one finished sentence to the result. Nothing here stops the run: these combinations are
    // pointless rather than contradictory, unlike the clashes parseOptions refuses.
    auto unused = [&](const char* option, const char* mode) {
        out.push_back(fmt::format("{} has no effect {}", option, mode));
    };
    if (o.stage && o.demo) unused("--stage", "with --demo");
    if (!o.challenge.empty() && o.demo) unused("--challenge", "with --demo");
    if (o.autopilotRunsGiven && !o.autopilot) unused("--autopilot-runs", "without --autopilot");
    // Playing a run back or the autopilot's search never goes online.
    if (!o.server.empty() && !o.replayFile.empty()) unused("--server", "with --replay");
    // parseOptions refuses --replay together with --autopilot, so options that came from it yield
    // at most one of these two --server lines.
    if (!o.server.empty() && o.autopilot) unused("--server", "with --autopilot");
    // The two branches mirror each other: a headless run has no window to size, and a windowed run
    // takes neither its frame time nor its size from the headless options.
    if (o.headless) {
        if (o.windowGiven) unused("--window", "with --headless");
        if (o.fullscreen) unused("--fullscreen", "with --headless");
    } else {
        if (o.dtGiven) unused("--dt", "in a window (the display sets the pace)");
        if (o.screenGiven) unused("--screen", "in a window (use --window)");
    }
    return out;
}

bool parseOptions(const std::vector<std::string>& args, Options& o, std::string& error) {
    // Options are stored as they are read, so after a failure the struct still holds those before
    // the bad one. A repeated option overwrites its earlier value. --help does not end the loop,
    // so a mistake after it is still reported.
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        // Names must match in full. "--dt=0.01" is therefore an unknown option; the value has to
        // be an argument of its own.
        const OptionSpec* spec = nullptr;
        for (const OptionSpec& s : optionTable())
            if (a == s.name || (s.alias && a == s.alias)) spec = &s;
        if (!spec) {
            error = fmt::format("unknown option '{}' (see --help)", a);
            return false;
        }
        std::string v;
        if (spec->value) {
            // Guards the args[++i] below: an option that needs a value may be the last argument.
            if (i + 1 >= args.size()) {
                error = fmt::format("option {} needs a value", a);
                return false;
            }
            // Advancing i here keeps the loop from reading the value as an option on its next
            // turn.
            v = args[++i];
            // The one rule for values (an empty path has its own message).
            if (!v.empty()) {
                // An empty result means the text is acceptable. This runs before apply, so the
                // table's functions only add their own range and format checks.
                std::string problem = qv::valueTextProblem(v, spec->kind);
                if (!problem.empty()) {
                    error = fmt::format("{} '{}': {}", spec->name, v, problem);
                    return false;
                }
            }
        }
        // A switch gets the empty string. apply has set error when it returns false.
        if (!spec->apply(o, v, error)) return false;
    }
    // The clashes are tested after the loop, so the order of the arguments does not matter:
    // "--stage 2 --replay f" fails just as "--replay f --stage 2" does. The chain names the first
    // clash it finds, not all of them.
    if (!o.replayFile.empty()) {
        // A replay drives the game itself, from start-up.
        const char* clash = !o.scriptFile.empty()  ? "--script"
                            : o.stage              ? "--stage"
                            : !o.challenge.empty() ? "--challenge"
                            : o.demo               ? "--demo"
                                                   : nullptr;
        if (clash) {
            error = fmt::format("--replay and {} cannot be used together", clash);
            return false;
        }
    }
    if (o.autopilot) {
        // The autopilot plays its own runs and nothing else.
        const char* clash = !o.replayFile.empty()   ? "--replay"
                            : !o.scriptFile.empty() ? "--script"
                            : o.demo                ? "--demo"
                            : !o.challenge.empty()  ? "--challenge"
                                                    : nullptr;
        if (clash) {
            error = fmt::format("--autopilot and {} cannot be used together", clash);
            return false;
        }
    }
    // Both start a stage after start-up.
    if (!o.challenge.empty() && o.stage) {
        // A challenge with --replay or --autopilot has already been refused above, so the pair
        // with --stage is the last clash to test.
        error = "--challenge and --stage cannot be used together";
        return false;
    }
    return true;
}
