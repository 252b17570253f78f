#include "app/GameApp.h"

#include "app/InputScript.h"
#include "app/OnlineStart.h"
#include "app/RunPlatform.h"
#include "app/ScriptPlayer.h"
#include "engine/core/World.h"
#include "engine/demo/DemoScene.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/store/DataFolder.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiSystem.h"
#include "game/content/GameContent.h"
#include "game/flow/SceneNames.h"
#include "game/flow/TraceLines.h"
#include "game/online/ChallengeOpener.h"
#include "game/race/ReplayPlayer.h"
#include "game/services/devtools/DevelopmentStage.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fmt/format.h>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <ostream>
#include <unistd.h>

namespace {

// Whether the log file can take writes at all (a full device, a pipe without
// a reader, a folder): empty if so, else why not.
std::string logFileProblem(const std::string& path) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_NONBLOCK | O_CLOEXEC | O_NOCTTY,
                    0644);
    if (fd < 0) return std::strerror(errno);
    // An empty write still reaches the device: /dev/full says ENOSPC to it.
    std::string why;
    if (::write(fd, "", 0) < 0) why = std::strerror(errno);
    ::close(fd);
    return why;
}

std::string stagesFolder() {
    // QV_STAGES_DIR lets an installed game or a test point elsewhere.
    if (const char* env = std::getenv("QV_STAGES_DIR"); env && *env) return env;
    return std::string(QV_DATA_DIR) + "/stages";
}

// Centre of the topmost active, interactable button whose object has that
// name and that a press can reach (not in a view on its way out).
std::optional<qv::Vec2> findButton(qv::World& world, const std::string& name) {
    qv::UiSystem& ui = world.system<qv::UiSystem>();
    qv::UiButton* b = ui.findButton(name);
    if (!b) return std::nullopt;
    return ui.screenRect(b->gameObject()).center();
}

// What a run takes from outside, read and checked before the first frame.
struct RunInputs {
    std::vector<ScriptCommand> script;
    std::optional<ReplayFile> replay;
    std::unique_ptr<std::ofstream> logFile;
};

// Reads the script and the replay the options name and opens the log file.
// false when one of them is unusable, with the reason written to `err`.
bool readInputs(const Options& o, RunInputs& in, std::ostream& err) {
    if (!o.scriptFile.empty()) {
        std::string text, error;
        if (!qv::DataFolder::readOutsideFile(o.scriptFile, text, error, kMaxInputScriptBytes)) {
            err << fmt::format("quorvane: cannot read script {}: {}\n", o.scriptFile, error);
            return false;
        }
        if (!parseInputScript(text, in.script, error)) {
            err << fmt::format("quorvane: script {} {}\n", o.scriptFile, error);
            return false;
        }
    }
    if (!o.replayFile.empty()) {
        std::string bytes, error;
        ReplayFile file;
        if (!qv::DataFolder::readOutsideFile(o.replayFile, bytes, error)) {
            err << fmt::format("quorvane: cannot read replay {}: {}\n", o.replayFile, error);
            return false;
        }
        if (!ReplayFile::parse(bytes, file, error)) {
            err << fmt::format("quorvane: replay {}: {}\n", o.replayFile, error);
            return false;
        }
        in.replay = std::move(file);
    }
    if (!o.logFile.empty()) {
        std::string problem = logFileProblem(o.logFile);
        if (problem.empty())
            in.logFile =
                std::make_unique<std::ofstream>(o.logFile, std::ios::binary | std::ios::trunc);
        if (!problem.empty() || !*in.logFile) {
            err << fmt::format("quorvane: cannot write log file {}{}{}\n", o.logFile,
                               problem.empty() ? "" : ": ", problem);
            return false;
        }
    }
    return true;
}

// The data folder, the screen, the trace switch and the seed.
void setUpWorld(qv::World& world, const Options& o, const std::optional<ReplayFile>& replay) {
    qv::DataFolder& dataFolder = world.system<qv::DataFolder>();
    if (!o.dataDir.empty()) dataFolder.setRoot(o.dataDir);
    if (replay) {
        // The run's own screen, so that its presses land where they did; and
        // nothing of the playback reaches the player's records.
        world.input().setScreenSize(replay->screenWidth, replay->screenHeight);
        dataFolder.setWritesDiscarded(true);
    } else {
        world.input().setScreenSize(o.screenWidth, o.screenHeight);
    }
    world.log().setTraceEnabled(o.trace);
    if (o.seed) world.random().setSeed(*o.seed);
}

// Every log entry, one line each, to the log file (if any) and to where the
// platform shows them. `logFile` and `err` outlive the world.
void addLogSink(qv::World& world, const Options& o, std::ofstream* logFile, std::ostream& err) {
    bool trace = o.trace;
    const std::string logName = o.logFile;
    world.log().addSink([&world, &err, logFile, logName, trace](qv::LogLevel level,
                                                                const std::string& text) {
        std::string line;
        if (trace)
            line = fmt::format("{} {:.3f} ", world.time().frameCount, world.time().unscaledTime);
        line += qv::Log::levelName(level);
        line += ": ";
        // One entry per line: a line break inside an entry is written as "\n".
        for (char c : text) {
            if (c == '\n')
                line += "\\n";
            else if (c != '\r')
                line += c;
        }
        if (logFile && *logFile) {
            *logFile << line << '\n';
            logFile->flush();
            if (!*logFile)
                err << fmt::format("quorvane: error: log file {} can no longer be written\n",
                                   logName);
        }
        runplatform::echoLogLine(level, line, err);
    });
    runplatform::reportStorageProblems(world);
}

// The data folder is made, proved writable and held before the first frame.
// One named on the command line must work; the default one may fail, and the
// game then plays with saving off. false when the named one fails.
bool claimDataFolder(qv::World& world, const Options& o, bool replay, std::ostream& err) {
    qv::DataFolder& dataFolder = world.system<qv::DataFolder>();
    std::string error;
    // A replay writes nothing, so it leaves the folder to a game being played.
    qv::DataFolder::Claim claim = replay ? qv::DataFolder::Claim::Ready : dataFolder.claim(error);
    if (claim == qv::DataFolder::Claim::Unusable && !o.dataDir.empty()) {
        err << fmt::format("quorvane: --data-dir: {}\n", error);
        return false;
    }
    if (claim != qv::DataFolder::Claim::Ready)
        world.log().warningf("saving is off: {}; records, events and screenshots are not written",
                             dataFolder.savingOffReason());
    return true;
}

// The window of a run that is not headless; null with the reason in `error`.
std::unique_ptr<qv::SdlPlatform> openWindow(qv::World& world, const Options& o,
                                            const std::optional<ReplayFile>& replay,
                                            std::string& error) {
    qv::WindowOptions wo;
    wo.width = o.windowWidth;
    wo.height = o.windowHeight;
    if (replay) {
        wo.title = "Quorvane replay: " + o.replayFile;
        if (!o.windowGiven) {
            wo.width = replay->screenWidth;
            wo.height = replay->screenHeight;
        }
    }
    wo.fullscreen = o.fullscreen;
    return qv::SdlPlatform::open(wo, world, error);
}

// Plays a recorded run back: headless, checks that it reproduces; in a
// window, shows it. Returns the exit code.
int playReplay(ReplayFile replay, qv::World& world, qv::SdlPlatform* platform, float dt) {
    ReplayPlayer player(std::move(replay), world);
    if (!platform) {
        // Headless, SIGTERM and SIGINT end the playback between frames.
        int code = 0;
        runplatform::runFrames(
            [&] {
                code = player.runUntilSignal(dt, std::cout, runplatform::stopSignal);
                return false;
            },
            true);
        return code;
    }
    if (platform->drawableWidth() != world.input().screenWidth() ||
        platform->drawableHeight() != world.input().screenHeight())
        world.log().warningf("replay: the window is {}x{} pixels, the run was played on {}x{}; "
                             "taps may land elsewhere",
                             platform->drawableWidth(), platform->drawableHeight(),
                             world.input().screenWidth(), world.input().screenHeight());
    platform->setInputSink([&player](const qv::InputEvent& e) { player.viewerInput(e); });
    platform->setPauseSink([&player](bool paused) { player.viewerPause(paused); });
    platform->setFrameDriver([&player](float realDt) { player.windowFrame(realDt); });
    while (platform->runFrame())
        if (player.done()) player.report(std::cout);
    return player.report(std::cout);
}

// The frame loop: fixed frame time headless, the display's pace in a window.
// Returns the exit code (in a browser it never returns).
int playFrames(qv::World& world, const Options& o, qv::SdlPlatform* platform, ScriptPlayer* player,
               std::ostream& err) {
    const bool headless = !platform;
    float dt = o.dt;
    double maxSeconds = o.maxSeconds ? *o.maxSeconds : (headless ? 600.0 : 1e300);
    double now = 0.0;
    bool stagePending = o.stage.has_value() && !o.demo;
    const char* endedBy = "--max-seconds";
    int exitCode = 0;
    // One frame; false when the run is over.
    auto frame = [&]() -> bool {
        if (now + 1e-9 >= maxSeconds) return false;
        if (int sig = runplatform::stopSignal()) {
            endedBy = sig == SIGINT ? "SIGINT" : "SIGTERM";
            return false;
        }
        if (stagePending && world.findScene(kUiSceneName))
            stagePending = !developmentStartStage(world, *o.stage);
        if (player) {
            auto status = player->beforeFrame(now);
            if (status == ScriptPlayer::Status::Quit) {
                endedBy = "quit";
                return false;
            }
            if (status == ScriptPlayer::Status::Failed) {
                std::string what = fmt::format("script {} {}", o.scriptFile, player->failure());
                err << "quorvane: " << what << '\n';
                world.log().error(what);
                exitCode = 3;
                return false;
            }
        }
        if (platform) {
            if (!platform->runFrame()) {
                endedBy = "closing the window";
                return false;
            }
            now = world.time().unscaledTime;
        } else {
            world.tick(dt);
            now += dt;
        }
        return true;
    };
    runplatform::runFrames(frame, headless);
    if (exitCode != 0) return exitCode;
    world.log().tracef("{} {}", kLineRunEndedBy, endedBy);
    return 0;
}

} // namespace

int runGame(const Options& o, std::ostream& err) {
    // Everything from outside is checked before the first frame.
    RunInputs in;
    if (!readInputs(o, in, err)) return 2;
    for (const std::string& w : optionWarnings(o))
        err << "quorvane: warning: " << w << '\n';
    if (!o.headless) {
        std::string problem = qv::SdlPlatform::displayProblem();
        if (!problem.empty()) {
            err << problem << "\n";
            return 2;
        }
    }

    // QV_VALIDATE=1 (the soak and the tests set it): a debug or sanitizer
    // build checks the world's bookkeeping after every frame and stops
    // loudly, naming what is wrong, at the first fault. Release builds have
    // no such check.
    if (const char* v = std::getenv("QV_VALIDATE"); v && std::string(v) == "1")
        qv::World::validateEveryTick(true);
    qv::World world;
    setUpWorld(world, o, in.replay);
    addLogSink(world, o, in.logFile.get(), err);
    if (!claimDataFolder(world, o, in.replay.has_value(), err)) return 2;
    std::string error;
    if (!o.demo) {
        GameContentOptions content;
        content.stagesDir = stagesFolder();
        if (!registerGameContent(world, content, error)) {
            err << fmt::format("quorvane: {}\n", error);
            return 2;
        }
    }
    std::unique_ptr<qv::SdlPlatform> platform;
    if (!o.headless) {
        platform = openWindow(world, o, in.replay, error);
        if (!platform) {
            err << fmt::format("quorvane: {}\n", error);
            return 2;
        }
    }
    std::unique_ptr<ScriptPlayer> player;
    if (!o.scriptFile.empty())
        player = std::make_unique<ScriptPlayer>(
            std::move(in.script), world,
            [&world](const std::string& name) { return findButton(world, name); },
            [&world, &platform](int width, int height) {
                // A window is resized as a player would; headless the screen
                // takes the size before the next frame.
                if (platform)
                    platform->resizeWindow(width, height);
                else
                    world.input().setScreenSize(width, height);
            });

    startOnline(world, o, in.replay.has_value());
    if (o.demo)
        qv::DemoScene::load(world);
    else
        world.loadSceneNow(kGameSceneName);
    if (!o.challenge.empty()) ChallengeOpener::open(world, o.challenge);

    if (in.replay) {
        if (!runplatform::replaysPlayHere(o.headless)) {
            err << "quorvane: replays play in the desktop game\n";
            return 2;
        }
        return playReplay(std::move(*in.replay), world, platform.get(), o.dt);
    }
    return playFrames(world, o, platform.get(), player.get(), err);
}
