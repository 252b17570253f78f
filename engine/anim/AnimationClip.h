#pragma once
// An animation clip: keyframed local rotations (and, where a bone needs it,
// local positions) of bones named in the animator's hierarchy. Clips are
// authored in code as plain data:
//
//   AnimationClip jump("Jump001");
//   jump.rotationKey("Hip_L", 0.0f, {0, 0, 0})
//       .rotationKey("Hip_L", 0.25f, {-70, 0, 0})   // Euler degrees, Z then X then Y
//       .positionKey("Root_M", 0.25f, {0, 0.9f, 0});
//
// Between keys rotations are slerped and positions lerped. A looping clip
// wraps from its last key back to its first over the rest of its length; a
// clip that does not loop holds its last key.
#include "engine/math/Math.h"

#include <string>
#include <vector>

namespace qv {

class AnimationClip {
public:
    struct RotationKey {
        float time;
        Quat value;
    };
    struct PositionKey {
        float time;
        Vec3 value;
    };
    // Everything the clip does to one bone.
    struct Channel {
        std::string bone;
        std::vector<RotationKey> rotations; // sorted by time
        std::vector<PositionKey> positions; // sorted by time
    };

    explicit AnimationClip(std::string name = {}, bool loop = false)
        : name_(std::move(name)), loop_(loop) {}

    const std::string& name() const { return name_; }
    bool loop() const { return loop_; }
    AnimationClip& setLoop(bool loop) {
        loop_ = loop;
        return *this;
    }

    // Keys may come in any order; a second key at the same time replaces the first.
    // A key with a negative or non-finite time or value is refused and noted in problems().
    AnimationClip& rotationKey(const std::string& bone, float time, Vec3 eulerDegrees);
    AnimationClip& rotationKey(const std::string& bone, float time, Quat rotation);
    AnimationClip& positionKey(const std::string& bone, float time, Vec3 localPosition);

    // Seconds. The time of the last key unless set longer (a loop that rests
    // on its last pose before wrapping, a pose held after the motion ends).
    float length() const;
    AnimationClip& setLength(float seconds);

    const std::vector<Channel>& channels() const { return channels_; }
    int findChannel(const std::string& bone) const;

    // The channel's value at `time` seconds of playing (wrapped or held as the
    // clip says). False when the channel has no key of that kind.
    bool sampleRotation(int channel, float time, Quat& out) const;
    bool samplePosition(int channel, float time, Vec3& out) const;

    // Authoring mistakes, in the words the animator writes to the log.
    const std::vector<std::string>& problems() const { return problems_; }

private:
    Channel& channelFor(const std::string& bone);
    float localTime(float time) const;

    std::string name_;
    bool loop_;
    float length_ = 0.0f;  // set by setLength
    float lastKey_ = 0.0f; // time of the latest key
    std::vector<Channel> channels_;
    std::vector<std::string> problems_;
};

} // namespace qv
