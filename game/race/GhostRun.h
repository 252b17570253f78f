#pragma once
// One recorded run of a stage: the runner's pose, taken 20 times a second of
// game time from the start of play to the goal. The best run of a stage is
// kept as its ghost (GhostFile) and raced against: the ghost figure is put
// where the samples say at the play clock, and the times at which the two
// passed each tower give the split times.
//
// A sample carries the play clock, the run distance along the cable slot the
// runner was on, the pose of its hips ("Root_M") in the world and the
// animation clip the figure was in.
#include "engine/math/Math.h"

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

struct GhostSample {
    float time = 0.0f;     // play clock, seconds
    float distance = 0.0f; // run distance along `slot`
    qv::Vec3 hipsPosition{0, 0, 0};
    qv::Quat hipsRotation{1, 0, 0, 0};
    uint8_t clip = 0; // GhostRun::Clip
    uint8_t slot = 0; // cable slot 0..5
};

class GhostRun {
public:
    // Samples per second of game time.
    static constexpr float kSampleRate = 20.0f;
    static constexpr float kSampleInterval = 1.0f / kSampleRate;
    // No run is kept longer than this: 15 minutes of samples. A longer run
    // keeps its first 15 minutes.
    static constexpr size_t kMaxSamples = 18000;

    // The figure's animation states a sample can name. Running is the pose
    // the runner holds while its animator is off.
    enum Clip : uint8_t { Run = 0, Jump001, Jump002, Jump003, Jump101, Reset, ClipCount };
    // The clip of an animator state name; Run for one the ghost does not know.
    static Clip clipOf(std::string_view stateName);
    // The trigger that brings a figure into `clip`; empty for Run, which the
    // figure returns to by itself.
    static std::string_view triggerOf(Clip clip);

    int stage = 0;          // template index of the stage, as in the record key
    float clearTime = 0.0f; // the play clock at the goal
    std::vector<GhostSample> samples;

    // Adds a sample if there is room; false once the run is full.
    bool add(const GhostSample& sample);

    // The pose at play clock `t`, interpolated between the two samples around
    // it (positions straight, rotations along the shortest arc; the clip and
    // slot of the earlier one). Before the first sample the first, after the
    // last the last: the ghost waits at its goal. Empty without samples.
    std::optional<GhostSample> poseAt(float t) const;

    // When the run first reached the tower whose run distance on slot s is
    // towerDistance[s]: interpolated between the last sample short of it and
    // the first at or past it. Empty if the run never got there.
    std::optional<float> timeAtTower(const std::vector<float>& towerDistance) const;
    // The same for the stretch between two consecutive samples: empty while
    // `after` is short of the tower; the time of `before` if that was past it
    // already. The recorder uses it to see the runner pass a tower as each
    // sample comes in.
    static std::optional<float> crossing(const GhostSample& before, const GhostSample& after,
                                         const std::vector<float>& towerDistance);
};
