/*
 * Builds a small running game world in the constructor and gives tests ways to step it and search
 * what it logged. The order matters: the log sink goes in first so that later steps are recorded,
 * the data folder is set before a scene can read records, and both scenes are registered before
 * "Game" is loaded. The "Game" builder is what fills main_, which the stage accessors dereference.
 * The destructor deletes the records' folder only if the constructor made it.
 */
#include "FlowWorld.h"

#include "engine/store/DataFolder.h"
#include "game/content/ui/StageButtonTemplate.h"
#include "game/content/ui/UiScene.h"
#include "game/flow/SceneNames.h"
#include "game/ui/SyuchusenCtrl.h"
#include "game/ui/UIManager.h"

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fmt/format.h>
#include <gtest/gtest.h>
#include <unistd.h>

namespace {

qv::Template testStage(const std::string& name) {
    return qv::Template{
        name, [](qv::GameObject& root) { root.addComponent<StageCtrl>().setEnabled(false); }};
}

// The process id keeps test processes running side by side apart, and the counter separates worlds
// within one process. Clearing the path first drops records left by an earlier process that had
// the same id.
std::string freshFolder() {
    static std::atomic<int> counter{0};
    auto dir = std::filesystem::path(testing::TempDir()) /
               fmt::format("qv_flow_{}_{}", getpid(), counter++);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir.string();
}

} // namespace

FlowWorld::FlowWorld(Options options) {
    world.log().setTraceEnabled(true);
    // The sink keeps a pointer to this object, so a FlowWorld has to stay at its address while its
    // world can log.
    world.log().addSink([this](qv::LogLevel level, const std::string& text) {
        lines.push_back(fmt::format("{}: {}", qv::Log::levelName(level), text));
    });
    dataDir = options.dataDir;
    if (dataDir.empty()) {
        dataDir = freshFolder();
        ownDataDir_ = true;
    }
    world.system<qv::DataFolder>().setRoot(dataDir);
    if (options.claimDataFolder) {
        std::string error;
        world.system<qv::DataFolder>().claim(error);
    }

    bool withButtons = options.stageButtons;
    if (options.uiScene) {
        world.input().setScreenSize(540, 960);
        world.registerScene(kUiSceneName, buildUiScene);
    } else {
        world.registerScene(kUiSceneName, [withButtons](qv::World& w) {
            if (!withButtons) return;
            qv::GameObject& ui = w.createObject("UIManager");
            UIManager& manager = ui.addComponent<UIManager>();
            // The game's own button template; the manager makes the ten buttons.
            manager.stageButtonPrefab = stageButtonTemplate(UiLook{});
            manager.stageButtonParent = qv::Ref<qv::GameObject>(&ui.createChild("Stage Buttons"));
        });
    }

    bool speedLines = options.speedLines;
    world.registerScene("Game", [this, speedLines](qv::World& w) {
        qv::GameObject& logo = w.createObject("TitleLogo");
        std::vector<qv::Ref<qv::GameObject>> pieces;
        for (const char* name : {"L0", "L1", "L2"})
            pieces.emplace_back(&logo.createChild(name));
        qv::GameObject& panel = w.createObject("TimePanel");
        if (speedLines) w.createObject("Syuchusen").addComponent<SyuchusenCtrl>();

        MainCtrl& m = w.createObject("MainCtrl").addComponent<MainCtrl>();
        m.titleStage = testStage("TitleStage");
        m.stages = {testStage("Stage1"), testStage("Stage2"), testStage("Stage3")};
        m.titleLogo = pieces;
        m.timePanel = &panel;
        main_ = &m;
    });
    world.loadSceneNow("Game");
    // Frame 1: the title is built; frame 2: the UI scene is in.
    tick(2);
}

FlowWorld::~FlowWorld() {
    if (ownDataDir_) {
        // The error_code overload reports failure instead of throwing, which matters because an
        // exception leaving a destructor ends the program.
        std::error_code ec;
        std::filesystem::remove_all(dataDir, ec);
    }
}

StageCtrl* FlowWorld::stageCtrl() {
    return main_->stage ? main_->stage->getComponent<StageCtrl>() : nullptr;
}

std::string FlowWorld::stageName() {
    return main_->stage ? main_->stage->name() : "(none)";
}

void FlowWorld::tick(int frames) {
    for (int i = 0; i < frames; ++i)
        world.tick(kDt);
}

bool FlowWorld::logged(const std::string& line) const {
    return indexOf(line) >= 0;
}

int FlowWorld::countOf(const std::string& line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

// Matches whole lines, level prefix included. Passing an earlier result plus one finds the next
// occurrence; a start at or past the end gives -1.
int FlowWorld::indexOf(const std::string& line, int from) const {
    for (size_t i = static_cast<size_t>(from); i < lines.size(); ++i)
        if (lines[i] == line) return static_cast<int>(i);
    return -1;
}
