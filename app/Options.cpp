#include "app/Options.h"

#include "app/NumberText.h"
#include "game/ui/UIManager.h"

#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <fmt/format.h>

namespace {

// "WxH" with both sides in [lo, hi].
bool parseSize(const std::string& s, int lo, int hi, int& w, int& h) {
    auto x = s.find('x');
    if (x == std::string::npos) return false;
    int a, b;
    if (!parseWholeNumber(s.substr(0, x), a) || !parseWholeNumber(s.substr(x + 1), b)) return false;
    if (a < lo || b < lo || a > hi || b > hi) return false;
    w = a;
    h = b;
    return true;
}

} // namespace

const char* optionsUsage() {
    return "usage: quorvane [options]\n"
           "  --headless            no window, no sound device; fixed frame time\n"
           "  --dt SECONDS          frame time of a headless run (default 1/60, at least 0.0001)\n"
           "  --max-seconds S       stop after S seconds of unscaled time (headless default 600)\n"
           "  --seed N              seed of the shared random generator at start-up\n"
           "  --data-dir DIR        the data folder (records, screenshots, events)\n"
           "  --log FILE            write the development log there, one entry per line\n"
           "  --trace               prefix log lines with frame and time; log engine events\n"
           "  --script FILE         drive the game with an input script\n"
           "  --replay FILE         play a recorded run back: headless, check that it\n"
           "                        reproduces (exit 0, 1 when it diverges); in a window,\n"
           "                        watch it (Space pauses, the right arrow: double speed)\n"
           "  --screen WxH          screen size of a headless run (default 540x960, at most "
           "4096x4096)\n"
           "  --window WxH          window size (default 540x960)\n"
           "  --fullscreen          fullscreen window\n"
           "  --stage N             after start-up, start stage N (1-3) as its button does\n"
           "  --autopilot           headless: play --stage (default 1) by itself, searching\n"
           "                        flick plans; print the best time, write the best run as\n"
           "                        replays/autopilot-stage-N.qvreplay in the data folder\n"
           "  --autopilot-runs N    whole runs the autopilot may play (1 to 10000, default 60)\n"
           "  --demo                the engine demo scene\n"
           "  --help                this text\n";
}

std::vector<std::string> optionWarnings(const Options& o) {
    std::vector<std::string> out;
    auto unused = [&](const char* option, const char* mode) {
        out.push_back(fmt::format("{} has no effect {}", option, mode));
    };
    if (o.stage && o.demo) unused("--stage", "with --demo");
    if (o.autopilotRunsGiven && !o.autopilot) unused("--autopilot-runs", "without --autopilot");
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
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& a = args[i];
        auto value = [&](std::string& v) {
            if (i + 1 >= args.size()) {
                error = fmt::format("option {} needs a value", a);
                return false;
            }
            v = args[++i];
            return true;
        };
        // An option that names a path: its value must not be empty.
        auto pathValue = [&](std::string& field, const char* what) {
            std::string p;
            if (!value(p)) return false;
            if (p.empty()) {
                error = fmt::format("{} needs {}", a, what);
                return false;
            }
            field = p;
            return true;
        };
        std::string v;
        if (a == "--headless") {
            o.headless = true;
        } else if (a == "--trace") {
            o.trace = true;
        } else if (a == "--fullscreen") {
            o.fullscreen = true;
        } else if (a == "--demo") {
            o.demo = true;
        } else if (a == "--autopilot") {
            o.autopilot = true;
        } else if (a == "--autopilot-runs") {
            if (!value(v)) return false;
            int n;
            if (!parseWholeNumber(v, n) || n < 1 || n > 10000) {
                error = fmt::format(
                    "--autopilot-runs '{}': expected a whole number from 1 to 10000", v);
                return false;
            }
            o.autopilotRuns = n;
            o.autopilotRunsGiven = true;
        } else if (a == "--help" || a == "-h") {
            o.help = true;
        } else if (a == "--dt") {
            if (!value(v)) return false;
            float f;
            if (!parseFiniteFloat(v, f) || f < kMinFrameTime || f > 1.0f) {
                error = fmt::format("--dt '{}': expected seconds from {} to 1", v, kMinFrameTime);
                return false;
            }
            o.dt = f;
            o.dtGiven = true;
        } else if (a == "--max-seconds") {
            if (!value(v)) return false;
            float f;
            if (!parseFiniteFloat(v, f) || f < 0.0f) {
                error =
                    fmt::format("--max-seconds '{}': expected a number of seconds, 0 or more", v);
                return false;
            }
            o.maxSeconds = f;
        } else if (a == "--seed") {
            if (!value(v)) return false;
            int n;
            if (!parseWholeNumber(v, n)) {
                error = fmt::format("--seed '{}': expected a whole number", v);
                return false;
            }
            o.seed = n;
        } else if (a == "--stage") {
            if (!value(v)) return false;
            int n;
            if (!parseWholeNumber(v, n) || n < 1 || n > 10) {
                error = fmt::format("--stage '{}': expected a stage button number from 1 to 10", v);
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
            o.stage = n;
        } else if (a == "--data-dir") {
            if (!pathValue(o.dataDir, "a folder")) return false;
        } else if (a == "--log") {
            if (!pathValue(o.logFile, "a file name")) return false;
        } else if (a == "--script") {
            if (!pathValue(o.scriptFile, "a file name")) return false;
        } else if (a == "--replay") {
            if (!pathValue(o.replayFile, "a file name")) return false;
        } else if (a == "--screen") {
            if (!value(v)) return false;
            if (!parseSize(v, 200, kMaxScreenSide, o.screenWidth, o.screenHeight)) {
                error = fmt::format("--screen '{}': expected WxH, each from 200 to {}", v,
                                    kMaxScreenSide);
                return false;
            }
            o.screenGiven = true;
        } else if (a == "--window") {
            if (!value(v)) return false;
            if (!parseSize(v, 200, 16384, o.windowWidth, o.windowHeight)) {
                error = fmt::format("--window '{}': expected WxH, each from 200 to 16384", v);
                return false;
            }
            o.windowGiven = true;
        } else {
            error = fmt::format("unknown option '{}' (see --help)", a);
            return false;
        }
    }
    if (!o.replayFile.empty()) {
        // A replay drives the game itself, from start-up.
        const char* clash = !o.scriptFile.empty() ? "--script"
                            : o.stage             ? "--stage"
                            : o.demo              ? "--demo"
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
                                                    : nullptr;
        if (clash) {
            error = fmt::format("--autopilot and {} cannot be used together", clash);
            return false;
        }
    }
    return true;
}
