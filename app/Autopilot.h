#pragma once
// --autopilot: the game plays a stage by itself, to find out how fast the
// stage can be run (the medal times are set from what it finds).
//
// A run is a pure function of its inputs, so the autopilot plays the real
// game headless, in a fresh world each time, with a plan of flicks at given
// frames of play, and reads what the run came to: the clear time, where the
// runner was hit, which slot it ran on. It starts from the run without
// input; for the first hit of the best run so far that it has not given up
// on, it tries a flick to each cable reachable from the runner's slot a
// little before the hit, and keeps the one whose whole run clears soonest if
// that beats the best. A hit no flick improves on is left. The search ends
// after a set number of runs (each a whole stage, about a third of a second
// in a release build), so its cost is bounded.
//
// The best run is played once more with the run recorder on and written as
// a replay, which `--replay` plays back.
#include "game/race/ReplayFile.h"

#include <optional>
#include <ostream>
#include <string>
#include <vector>

struct Options;

struct AutopilotFlick {
    int frame = 0;     // frames after play began
    int direction = 0; // PlayerCtrl::JUMP_DIREC
    float length = 0;  // hundredths of the screen height
    bool operator==(const AutopilotFlick& o) const {
        return frame == o.frame && direction == o.direction && length == o.length;
    }
};

struct AutopilotRun {
    struct Hit {
        int frame = 0;
        bool pulse = false; // a pulse's shock; else a walking figure's knock
    };
    bool started = false;
    bool cleared = false;
    float clearTime = 0;     // seconds on the play clock
    int frames = 0;          // frames of play to the goal, or to the cap
    std::vector<int> slotAt; // the runner's slot at every frame of play
    std::vector<Hit> hits;
    std::string wavError; // why the sound could not be written
};

struct AutopilotResult {
    AutopilotRun noInput;
    AutopilotRun best;
    std::vector<AutopilotFlick> plan;
    int runs = 0; // whole runs played by the search
};

class Autopilot {
public:
    // The flick the autopilot gives: the length of a medium swipe, whose
    // jump is the quickest way forward in the air (half a second).
    static constexpr float kFlickLength = 20.0f;
    // Play frames at most for one run: five minutes of play.
    static constexpr int kMaxPlayFrames = 5 * 60 * 60;

    // stageNumber counts from 1, as the stage buttons do.
    Autopilot(std::string stagesDir, int stageNumber, std::optional<int> seed);

    // One run with `plan`. A run still going after `frameCap` frames of play
    // ends uncleared. With `record`, the run recorder's record of the run is
    // copied there (false when the recorder did not keep it whole).
    // With `wavPath`, the run's sound from start-up to three seconds after the
    // goal (the clear view's cues) is written there as a WAV file.
    AutopilotRun play(const std::vector<AutopilotFlick>& plan, int frameCap,
                      ReplayFile* record = nullptr, const std::string& wavPath = {}) const;

    // The search, in at most `maxRuns` runs (the first is the run without input).
    AutopilotResult search(int maxRuns) const;

private:
    std::string stagesDir_;
    int stageNumber_;
    std::optional<int> seed_;
};

// --headless --autopilot: searches the stage of --stage (1 by default),
// prints the best time, writes the best run as
// "replays/autopilot-stage-<N>.qvreplay" in the data folder. 0 when it
// cleared the stage, 1 when it did not, 2 when the game could not start.
// With --autopilot-wav FILE, the best run's sound is written there too.
int runAutopilot(const Options& o, std::ostream& out, std::ostream& err);
