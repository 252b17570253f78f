#pragma once
// The real game in-process, for tests that look inside the runner: the game
// and UI scenes from the stage files, optionally a play stage started as its
// button would, and every log line kept as "<level>: <text>".
#include "engine/core/World.h"
#include "game/flow/MainCtrl.h"
#include "game/player/PlayerCtrl.h"
#include "game/stage/StageCtrl.h"
#include "support/TestProcess.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

class PlayerWorld {
    // The records' folder when the caller gives none; declared before the
    // world so that it outlives it.
    std::unique_ptr<test_support::TempDir> scratch_;

public:
    static constexpr float kDt = 1.0f / 60.0f;

    // stageNumber 0 stays on the title stage. stagesDir: the stage files
    // (the source tree's when empty). dataDir: the records' folder (a fresh
    // one of this world's own when empty, so that no other test's records or
    // ghosts, run before or beside it, reach this one).
    explicit PlayerWorld(int stageNumber, const std::string& stagesDir = {},
                         const std::string& dataDir = {});

    qv::World world;
    std::vector<std::string> lines;
    float dt = kDt; // frame time of tick()

    MainCtrl& main();
    StageCtrl& stage();
    PlayerCtrl& player();

    void tick(int frames = 1);
    // Ticks until `done` holds (checked after each frame) or the time is up; false then.
    bool runUntil(const std::function<bool()>& done, float maxSeconds);
    bool runUntilPlaying(float maxSeconds = 5.0f);

    // A quick mouse drag of `frames` frames by `pixels` (y up), from the screen's middle.
    void drag(qv::Vec2 pixels, int frames = 6);

    int countOf(const std::string& line) const;
    bool logged(const std::string& line) const { return countOf(line) > 0; }
    // Lines starting with `prefix`.
    std::vector<std::string> linesStarting(const std::string& prefix) const;

private:
    MainCtrl* main_ = nullptr;
};
