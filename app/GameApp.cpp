#include "app/GameApp.h"

#include "app/InputScript.h"
#include "app/ScriptPlayer.h"
#include "engine/core/World.h"
#include "engine/demo/DemoScene.h"
#include "engine/platform/DataFolder.h"
#include "engine/platform/SdlPlatform.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiSystem.h"
#include "game/content/DevelopmentStage.h"
#include "game/content/GameContent.h"

#include <fmt/format.h>
#include <fstream>
#include <memory>
#include <ostream>
#include <sstream>

#ifdef __EMSCRIPTEN__
#include "engine/platform/BrowserStorage.h"

#include <emscripten.h>
#include <functional>
#include <iostream>
#endif

namespace {

bool readWholeFile(const std::string& path, std::string& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    std::ostringstream ss;
    ss << in.rdbuf();
    out = ss.str();
    return !in.bad();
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

} // namespace

int runGame(const Options& o, std::ostream& err) {
    // ---- Everything from outside is checked before the first frame.
    std::vector<ScriptCommand> script;
    if (!o.scriptFile.empty()) {
        std::string text, error;
        if (!readWholeFile(o.scriptFile, text)) {
            err << fmt::format("quorvane: cannot read script {}\n", o.scriptFile);
            return 2;
        }
        if (!parseInputScript(text, script, error)) {
            err << fmt::format("quorvane: script {} {}\n", o.scriptFile, error);
            return 2;
        }
    }
    std::unique_ptr<std::ofstream> logFile;
    if (!o.logFile.empty()) {
        logFile = std::make_unique<std::ofstream>(o.logFile, std::ios::binary | std::ios::trunc);
        if (!*logFile) {
            err << fmt::format("quorvane: cannot write log file {}\n", o.logFile);
            return 2;
        }
    }

    bool headless = o.headless;
    if (!headless) {
        std::string problem = qv::SdlPlatform::displayProblem();
        if (!problem.empty()) {
            err << problem << "\n";
            return 2;
        }
    }

    qv::World world;
    if (!o.dataDir.empty()) world.system<qv::DataFolder>().setRoot(o.dataDir);
    world.input().setScreenSize(o.screenWidth, o.screenHeight);
    world.log().setTraceEnabled(o.trace);
    if (o.seed) world.random().setSeed(*o.seed);

    bool trace = o.trace;
    world.log().addSink([&, trace](qv::LogLevel level, const std::string& text) {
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
        if (logFile) {
            *logFile << line << '\n';
            logFile->flush();
        }
#ifdef __EMSCRIPTEN__
        // In a browser the whole development log goes to the console.
        if (level == qv::LogLevel::Warning || level == qv::LogLevel::Error)
            err << line << '\n';
        else
            std::cout << line << '\n';
#else
        if (level == qv::LogLevel::Warning || level == qv::LogLevel::Error) err << line << '\n';
#endif
    });
#ifdef __EMSCRIPTEN__
    qv::BrowserStorage::setReport([&world](const std::string& text) { world.log().warning(text); });
#endif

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
    if (!headless) {
        qv::WindowOptions wo;
        wo.width = o.windowWidth;
        wo.height = o.windowHeight;
        wo.fullscreen = o.fullscreen;
        platform = qv::SdlPlatform::open(wo, world, error);
        if (!platform) {
            err << fmt::format("quorvane: {}\n", error);
            return 2;
        }
    }

    std::unique_ptr<ScriptPlayer> player;
    if (!o.scriptFile.empty())
        player = std::make_unique<ScriptPlayer>(
            std::move(script), world,
            [&world](const std::string& name) { return findButton(world, name); });

    if (o.demo)
        qv::DemoScene::load(world);
    else
        world.loadSceneNow(kGameSceneName);

    // ---- The frame loop: fixed frame time headless, the display's pace in a window.
    float dt = o.dt;
    double maxSeconds = o.maxSeconds ? *o.maxSeconds : (headless ? 600.0 : 1e300);
    double now = 0.0;
    bool stagePending = o.stage.has_value() && !o.demo;
    const char* endedBy = "--max-seconds";
    int exitCode = 0;
    // One frame; false when the run is over.
    auto frame = [&]() -> bool {
        if (now + 1e-9 >= maxSeconds) return false;
        if (stagePending && world.findScene("UI_Scene"))
            stagePending = !developmentStartStage(world, *o.stage);
        if (player) {
            auto status = player->beforeFrame(now);
            if (status == ScriptPlayer::Status::Quit) {
                endedBy = "quit";
                return false;
            }
            if (status == ScriptPlayer::Status::Failed) {
                err << "quorvane: " << player->failure() << '\n';
                world.log().error(player->failure());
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
#ifdef __EMSCRIPTEN__
    // The browser calls for each frame; this call never returns, and the
    // frame's state stays where it is, on this stack.
    static std::function<bool()> browserFrame;
    browserFrame = frame;
    emscripten_set_main_loop(
        [] {
            if (!browserFrame()) emscripten_cancel_main_loop();
        },
        0, 1);
#else
    while (frame()) {
    }
#endif
    if (exitCode != 0) return exitCode;
    world.log().tracef("run ended by {}", endedBy);
    return 0;
}
