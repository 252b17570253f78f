#pragma once
// Plays a replay file into a world: brings the UI to the view the run was
// started from (come up or still coming, as it was), puts back the random generator and the frame
// clock as they stood at that moment, starts the stage the way the run did (in the same step of the
// frame as the button press did), then feeds every recorded frame with its events and its frame
// time. The game's run recorder records the playback as it goes, and every frame's digest is
// compared with the file's: the first frame that differs is where the playback diverges.
//
// Headless, frames run back to back (run()); in a window, watch() paces them
// by the clock, with Space to pause and the right arrow for double speed.
#include "game/race/ReplayFile.h"

#include <cstdint>
#include <functional>
#include <iosfwd>
#include <string>

namespace qv {
class World;
struct InputEvent;
} // namespace qv
class RunRecorder;

class ReplayPlayer {
public:
    ReplayPlayer(ReplayFile file, qv::World& world);
    ~ReplayPlayer();
    ReplayPlayer(const ReplayPlayer&) = delete;
    ReplayPlayer& operator=(const ReplayPlayer&) = delete;

    // Headless: every frame at once, then the verdict. 0 reproduced, 1 diverged.
    int run(float startUpDt, std::ostream& out);
    // The same, asking `stop` between frames: once it says true the playback
    // ends there, with nothing reported, and the answer is 2 (a server's time cap).
    int run(float startUpDt, std::ostream& out, const std::function<bool()>& stop);
    // The same, asking `stopSignal` between frames: a signal number (SIGTERM,
    // SIGINT) ends the playback there, says so, and the answer is 0.
    int runUntilSignal(float startUpDt, std::ostream& out, const std::function<int()>& stopSignal);

    // One displayed frame in a window, `realDt` after the last.
    void windowFrame(float realDt);
    // The window's own keys while watching.
    void viewerInput(const qv::InputEvent& e);
    // The window was paused (focus lost, minimised) or resumed.
    void viewerPause(bool paused);
    bool done() const { return phase_ == Phase::Done; }
    // The verdict once done: what reproduced and what did not.
    int report(std::ostream& out);

private:
    enum class Phase { WaitUi, Feed, Done };

    // One frame of the phase the player is in; `realDt` is only used before
    // the start, when the title runs at the platform's pace.
    void step(float realDt);
    void startRun();
    void compareFrame();

    ReplayFile file_;
    qv::World* world_;
    RunRecorder* recorder_ = nullptr;
    Phase phase_ = Phase::WaitUi;
    std::uint32_t next_ = 0;          // frames of the file fed so far
    std::uint32_t startUpFrames_ = 0; // frames run waiting for the run's view
    std::uint32_t divergedAt_ = 0;    // first frame whose digest differs (0: none)
    std::string divergence_;          // what differed there
    bool paused_ = false;
    bool doubleSpeed_ = false;
    double budget_ = 0; // real seconds not yet played in a window
    bool reported_ = false;
};
