#pragma once
// Keeps every run's inputs: from the frame in which a play stage is started
// (a stage button, START or NEXT STAGE) to the end of the run (the goal, or
// back to the title), every frame's time and input events, the stage and how
// it was started, the random generator and the frame clock at that moment,
// and what the run came to: the clear time, the landings and a digest of
// every frame (clock, runner, the runner's cable, figures and pulses, random
// draws). At the end the run is written to
// "replays/last-stage-<index>.qvreplay" in the data folder.
//
// The recorder lives in the game scene ahead of MainCtrl, so it hears of a
// stage start before the game acts on it and takes the generator's state
// before the first draw of the new run.
//
// A replay plays into the same recorder with writeFiles off: the frames it
// records then are compared, digest by digest, with those of the file.
#include "engine/core/Component.h"
#include "game/race/ReplayFile.h"

#include <optional>

class PlayerCtrl;

class RunRecorder : public qv::Component {
public:
    bool writeFiles = true;
    // A run longer than a replay file may be (in frames or in frame times
    // added up) is not kept: its file would be refused when played.
    std::uint32_t maxFrames = ReplayFile::kMaxFrames;
    double maxRunSeconds = ReplayFile::kMaxRunSeconds;

    // The run being recorded, or the last one.
    const ReplayFile& run() const { return run_; }
    bool recording() const { return recording_; }

    void onEnable() override;
    void onDisable() override;
    void update() override;
    void lateUpdate() override;
    void onApplicationPause(bool paused) override;

    void OnReceive_SelectStage(int stage);
    void OnReceive_GameStart();
    void OnReceive_NextStage();
    void OnReceive_StageClear();
    void OnReceive_TitleStart();

    // Digest of what a frame came to, part by part, for the current stage.
    static ReplayFile::Digest frameDigest(qv::World& world);

private:
    void begin(ReplayFile::Start start, int stageButton);
    void finish();
    PlayerCtrl* player();

    ReplayFile run_;
    bool recording_ = false;
    bool ending_ = false;
    bool stageKnown_ = false;
    std::uint64_t startFrame_ = 0;
    bool wasJumping_ = false;
    std::optional<bool> appPaused_;    // since the last recorded frame
    ReplayFile::Frame::Screen screen_; // the screen's size in the last recorded frame
    double runSeconds_ = 0;            // the recorded frames' times added up
};
