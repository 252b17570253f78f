/*
 * Builds the game world inside the test process and drives it frame by frame. The constructor sets
 * the records' folder, log sink and screen size before it registers the content and loads the
 * scene, so start-up already runs with them. After that time moves only through tick(), on which
 * the waiting and dragging helpers are built, and tests read the outcome from the live objects or
 * the kept log lines.
 */
#include "PlayerWorld.h"

#include "engine/store/DataFolder.h"
#include "game/content/GameContent.h"
#include "game/services/devtools/DevelopmentStage.h"

#include <algorithm>
#include <fmt/format.h>
#include <gtest/gtest.h>

PlayerWorld::PlayerWorld(int stageNumber, const std::string& stagesDir,
                         const std::string& dataDir) {
    if (dataDir.empty()) scratch_ = std::make_unique<test_support::TempDir>("qv-player-world");
    world.system<qv::DataFolder>().setRoot(dataDir.empty() ? scratch_->path().string() : dataDir);
    world.log().setTraceEnabled(true);
    world.log().addSink([this](qv::LogLevel level, const std::string& text) {
        lines.push_back(fmt::format("{}: {}", qv::Log::levelName(level), text));
    });
    world.input().setScreenSize(540, 960);
    GameContentOptions options;
    options.stagesDir =
        stagesDir.empty() ? std::string(QV_TEST_SOURCE_DIR) + "/data/stages" : stagesDir;
    std::string error;
    if (!registerGameContent(world, options, error)) {
        // The test goes on after this failure with main_ still null, so main(), stage() and
        // player() must not be called then.
        ADD_FAILURE() << error;
        return;
    }
    world.loadSceneNow(kGameSceneName);
    main_ = world.findObjectOfType<MainCtrl>();
    if (stageNumber > 0) {
        // A refused start is tried again after another frame, at most 30 times.
        for (int i = 0; i < 30 && !developmentStartStage(world, stageNumber); ++i)
            tick();
    }
    tick();
}

MainCtrl& PlayerWorld::main() {
    return *main_;
}

StageCtrl& PlayerWorld::stage() {
    return *main_->stage->getComponent<StageCtrl>();
}

PlayerCtrl& PlayerWorld::player() {
    // Looked up afresh on each call, so it follows a change of stage or runner; a reference kept
    // by the caller does not.
    return *stage().player->getComponent<PlayerCtrl>();
}

void PlayerWorld::tick(int frames) {
    for (int i = 0; i < frames; ++i)
        world.tick(dt);
}

bool PlayerWorld::runUntil(const std::function<bool()>& done, float maxSeconds) {
    // The frame count is cut to a whole number: a limit shorter than dt runs no frame and returns
    // false.
    for (int i = 0; i < static_cast<int>(maxSeconds / dt); ++i) {
        tick();
        if (done()) return true;
    }
    return false;
}

bool PlayerWorld::runUntilPlaying(float maxSeconds) {
    return runUntil([this] { return main_->stage && main_->inGameFlg; }, maxSeconds);
}

void PlayerWorld::drag(qv::Vec2 pixels, int frames) {
    qv::Vec2 from(270, 480);
    using T = qv::InputEvent::Type;
    qv::Input& in = world.input();
    in.queueEvent({T::MouseMove, from, 0, 0, qv::Key::Unknown});
    in.queueEvent({T::MouseDown, from, 0, 0, qv::Key::Unknown});
    tick();
    // The release comes `frames` ticks after the press: with 25 at 1/60 s, about 0.42 s.
    for (int i = 1; i < frames; ++i) {
        in.queueEvent(
            {T::MouseMove, from + pixels * (float(i) / float(frames)), 0, 0, qv::Key::Unknown});
        tick();
    }
    in.queueEvent({T::MouseMove, from + pixels, 0, 0, qv::Key::Unknown});
    in.queueEvent({T::MouseUp, from + pixels, 0, 0, qv::Key::Unknown});
    tick();
}

int PlayerWorld::countOf(const std::string& line) const {
    return static_cast<int>(std::count(lines.begin(), lines.end(), line));
}

std::vector<std::string> PlayerWorld::linesStarting(const std::string& prefix) const {
    std::vector<std::string> out;
    // Matches only at position 0, so the prefix must include the level, as in "info: ".
    for (const auto& l : lines)
        if (l.rfind(prefix, 0) == 0) out.push_back(l);
    return out;
}
