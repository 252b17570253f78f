#pragma once
// A small game scene for the flow tests: a MainCtrl with three play stages
// and a title stage (roots named after their template, each with a StageCtrl
// that stays switched off so no stage set-up runs), three logo pieces, a time
// panel, the speed-lines overlay and an empty UI scene (or the game's own).
// Every log line is kept as "<level>: <text>", traces included. Made two
// frames in: the title stage is built and the UI scene loaded.
#include "engine/core/World.h"
#include "game/flow/MainCtrl.h"
#include "game/stage/StageCtrl.h"

#include <string>
#include <vector>

class FlowWorld {
public:
    static constexpr float kDt = 1.0f / 60.0f;

    struct Options {
        bool speedLines = true;
        bool stageButtons = false;    // a UIManager with its ten buttons in the UI scene
        bool uiScene = false;         // the game's own UI scene instead (views, dialog, sounds)
        std::string dataDir;          // the records' folder; a fresh temporary one if empty
        bool claimDataFolder = false; // hold the folder as the game does at start-up
    };

    FlowWorld() : FlowWorld(Options{}) {}
    explicit FlowWorld(Options options);
    ~FlowWorld();

    qv::World world;
    std::vector<std::string> lines;
    std::string dataDir;

    MainCtrl& main() { return *main_; }
    // The current stage's StageCtrl (null if there is no stage).
    StageCtrl* stageCtrl();
    std::string stageName();

    void tick(int frames = 1);
    void runSeconds(float seconds) { tick(static_cast<int>(seconds / kDt + 0.5f)); }

    bool logged(const std::string& line) const;
    int countOf(const std::string& line) const;
    // Position of the first line equal to `line` from `from` on, or -1.
    int indexOf(const std::string& line, int from = 0) const;
    void clearLines() { lines.clear(); }

private:
    MainCtrl* main_ = nullptr;
    bool ownDataDir_ = false;
};
