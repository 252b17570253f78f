#pragma once
// Racing the best run of a stage. It sits on a play stage's root and, after
// every frame (once the runner, the tweens and the clock have moved):
//
//   - records the run: from the start of play to the goal, 20 times a second
//     of game time, the runner's hips pose, clip, run distance, slot and the
//     play clock; the goal frame always gives the last sample. The game
//     controller keeps it as the stage's ghost when the run is a new best.
//   - runs the ghost: the stage's stored best run (GhostFile), as a pale,
//     see-through copy of the figure, where its samples put it at the play
//     clock (after the runner's goal, when the clock stops, by game time). It
//     has no bodies or colliders and nothing reads it, so it never touches
//     the runner or the hit tests. It stands still while the game is paused,
//     waits at its own goal once it gets there, and goes with the stage. Its
//     material fades it out within about a unit of the camera or the runner
//     (the camera's focus), so it never blocks the view.
//   - shows the splits: each time the runner passes a tower, the difference
//     to the time the best run passed it, under the running time for two
//     seconds ("-0.42" green ahead, "+1.10" red behind).
//
// A rival's run chosen on the world list or by a challenge link (RaceChoice)
// is raced instead of the own best on its stage, the same way; its splits
// name it ("-0.42 vs Night Owl"). The own best is still what a new best
// replaces.
//
// The ghost and the splits can be switched off on the stage-select view
// (the store entry "ghost", 1 or 0; on when absent). The run is recorded
// either way, so a best run made with the ghost off is still kept.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "game/race/GhostRun.h"

#include <optional>
#include <string>
#include <vector>

namespace qv {
class Animator;
class World;
} // namespace qv
class MainCtrl;
class PlayerCtrl;
class StageCtrl;

class GhostCtrl : public qv::Component {
public:
    // The store entry of the on/off setting.
    static constexpr const char* kSettingKey = "ghost";
    // The setting as the store holds it (the stage-select view's toggle writes it).
    static bool ghostEnabled(qv::World& world);

    // How long a split stays up, seconds of game time.
    static constexpr float kSplitSeconds = 2.0f;

    // ---- Set in the stage template
    qv::Template ghostModel;

    // The stage's best run, when it has one and the ghost is on.
    const GhostRun* ghost() const { return hasGhost_ ? &best_ : nullptr; }
    // The run recorded since play started; complete once it reached the goal.
    const GhostRun& recording() const { return recording_; }
    // Whether the recording reached the goal (the race server makes a ghost only then).
    bool recordingComplete() const { return complete_; }
    // The rival whose run the ghost is (RaceChoice), or null when it is the
    // own best or there is no ghost.
    const std::string* rivalName() const { return racingRival_ ? &rivalName_ : nullptr; }
    // The challenge code the rival's run came with; empty when none.
    const std::string& rivalChallenge() const { return rivalChallenge_; }
    // The ghost figure's root while there is one.
    qv::GameObject* ghostFigure() const { return figure_.get(); }

    // Writes the recorded run as the ghost of template index `stage`; the game
    // controller calls it when the run's clear time is a new best.
    bool saveRecording(int stage);

    void start() override;
    void lateUpdate() override;

private:
    void loadGhost(MainCtrl& main, StageCtrl& stage);
    void record(MainCtrl& main, StageCtrl& stage, PlayerCtrl& runner);
    void towersPassed(StageCtrl& stage, const GhostSample& before, const GhostSample& after,
                      bool goal);
    void showSplit(MainCtrl& main, int tower, float difference);
    void hideSplit(MainCtrl& main);
    void drawGhost(MainCtrl& main);

    bool active_ = false; // a play stage, not the title
    int templateIndex_ = -1;
    bool enabled_ = true;

    GhostRun best_;
    bool hasGhost_ = false;
    bool racingRival_ = false; // best_ is a rival's run, not the own best
    std::string rivalName_;
    std::string rivalChallenge_;
    std::vector<std::optional<float>> bestTowerTimes_; // by tower index

    GhostRun recording_;
    bool playing_ = false;  // play had begun at the last frame
    bool complete_ = false; // the goal sample is in
    float nextSample_ = 0.0f;
    int nextTower_ = 0; // the next tower the runner will pass

    float ghostClock_ = 0.0f; // the clock the ghost is drawn at
    bool ghostHome_ = false;  // it has reached its goal time

    qv::Ref<qv::GameObject> figure_;
    qv::Ref<qv::Animator> animator_;
    qv::Vec3 hipsOffset_{0, 0, 0}; // the hips in the figure root's frame
    qv::Quat hipsTurn_{1, 0, 0, 0};
    int shownClip_ = GhostRun::Run;
    double splitUntil_ = -1.0; // game time when the split text goes
};
