/*
 * Stores keyframes per bone and samples them at any time. Keys enter through rotationKey and
 * positionKey, which sort them by time and push lastKey_ forward; a bad key or length is dropped
 * with a message in problems_, so calls can still be chained. Sampling takes a channel index from
 * findChannel, maps the time into the clip with localTime and blends the two keys around it. A
 * looping clip also blends from its last key round to its first.
 */
#include "engine/anim/AnimationClip.h"

#include "engine/math/Functions.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace qv {

namespace {

// Shortest-way slerp of unit keys: the curve of math::slerp with one sine
// fewer, as sampling is most of an animator's frame.
Quat blend(Quat a, Quat b, float u) {
    float c = glm::dot(a, b);
    // q and -q are the same rotation; flipping one keeps the blend on the shorter arc.
    if (c < 0.0f) {
        b = -b;
        c = -c;
    }
    // Also keeps the division by the sine below away from zero.
    if (c > 0.9995f) return glm::normalize(a * (1.0f - u) + b * u); // too close to tell apart
    float theta = math::acos(c);
    // The sine of theta, taken from its cosine.
    float inv = 1.0f / std::sqrt(1.0f - c * c);
    return a * (math::sin((1.0f - u) * theta) * inv) + b * (math::sin(u * theta) * inv);
}
Vec3 blend(Vec3 a, Vec3 b, float u) {
    return math::lerp(a, b, u);
}

template <class Key, class V> void insertKey(std::vector<Key>& keys, float time, V value) {
    // Keeps times strictly increasing, which the searches and the division in sampleKeys rely on;
    // a key at an existing time replaces the old value.
    auto it = std::lower_bound(keys.begin(), keys.end(), time,
                               [](const Key& k, float t) { return k.time < t; });
    if (it != keys.end() && it->time == time)
        it->value = value;
    else
        keys.insert(it, Key{time, value});
}

// `t` is already wrapped into [0, length] (looping) or clamped (not looping).
template <class Key>
auto sampleKeys(const std::vector<Key>& keys, float t, float length, bool loop) {
    // Needs at least one key; both samplers check for that first.
    const Key& first = keys.front();
    const Key& last = keys.back();
    if (keys.size() == 1) return first.value;
    if (t < first.time || t > last.time) {
        if (!loop) return t < first.time ? first.value : last.value;
        // The stretch from the last key round to the first key of the next pass.
        float span = first.time + length - last.time;
        if (span <= 0.0f) return last.value;
        // With length 2 and keys at 0.5 and 1.5 the span is 1: t = 1.75 gives u = 0.25, and t =
        // 0.25 counts as 2.25 and gives 0.75.
        float u = ((t < first.time ? t + length : t) - last.time) / span;
        return blend(last.value, first.value, std::clamp(u, 0.0f, 1.0f));
    }
    // The first key strictly after t. As t is not before the first key, there is always one in
    // front of it; the end is reached when t is exactly the last key's time.
    auto next = std::upper_bound(keys.begin(), keys.end(), t,
                                 [](float v, const Key& k) { return v < k.time; });
    if (next == keys.end()) return last.value;
    const Key& a = *(next - 1);
    const Key& b = *next;
    float u = (t - a.time) / (b.time - a.time);
    return blend(a.value, b.value, u);
}

} // namespace

AnimationClip::Channel& AnimationClip::channelFor(const std::string& bone) {
    int i = findChannel(bone);
    if (i >= 0) return channels_[static_cast<size_t>(i)];
    // Appending keeps earlier indices valid but may move the channels, so a returned reference
    // should not be held across another call.
    channels_.push_back(Channel{bone, {}, {}});
    return channels_.back();
}

int AnimationClip::findChannel(const std::string& bone) const {
    for (size_t i = 0; i < channels_.size(); ++i)
        if (channels_[i].bone == bone) return static_cast<int>(i);
    return -1;
}

AnimationClip& AnimationClip::rotationKey(const std::string& bone, float time, Vec3 eulerDegrees) {
    // Checked before the conversion so that the message speaks of the angle.
    if (!math::isFinite(eulerDegrees)) {
        problems_.push_back(fmt::format(
            "clip '{}': rotation key of '{}' at {} is not a finite angle", name_, bone, time));
        return *this;
    }
    return rotationKey(bone, time, math::euler(eulerDegrees));
}

AnimationClip& AnimationClip::rotationKey(const std::string& bone, float time, Quat rotation) {
    if (!std::isfinite(time) || time < 0.0f) {
        problems_.push_back(fmt::format("clip '{}': key of '{}' at time {} (must be 0 or more)",
                                        name_, bone, time));
        return *this;
    }
    // A quaternion of almost no length cannot be normalised.
    if (!math::isFinite(rotation) || glm::length(rotation) < 1e-6f) {
        problems_.push_back(fmt::format("clip '{}': rotation key of '{}' at {} is not a rotation",
                                        name_, bone, time));
        return *this;
    }
    // Reached after the checks, so a rejected key creates no channel.
    insertKey(channelFor(bone).rotations, time, glm::normalize(rotation));
    lastKey_ = std::max(lastKey_, time);
    return *this;
}

AnimationClip& AnimationClip::positionKey(const std::string& bone, float time, Vec3 localPosition) {
    if (!std::isfinite(time) || time < 0.0f) {
        problems_.push_back(fmt::format("clip '{}': key of '{}' at time {} (must be 0 or more)",
                                        name_, bone, time));
        return *this;
    }
    if (!math::isFinite(localPosition)) {
        problems_.push_back(
            fmt::format("clip '{}': position key of '{}' at {} is not finite", name_, bone, time));
        return *this;
    }
    insertKey(channelFor(bone).positions, time, localPosition);
    lastKey_ = std::max(lastKey_, time);
    return *this;
}

AnimationClip& AnimationClip::setLength(float seconds) {
    if (!std::isfinite(seconds) || seconds < 0.0f) {
        problems_.push_back(
            fmt::format("clip '{}': length {} (must be 0 or more)", name_, seconds));
        return *this;
    }
    length_ = seconds;
    return *this;
}

float AnimationClip::length() const {
    // A set length can extend the clip past its last key but not cut it: length 1 with a key at
    // 1.5 gives 1.5.
    return std::max(length_, lastKey_);
}

float AnimationClip::localTime(float time) const {
    float len = length();
    if (len <= 0.0f) return 0.0f;
    if (!loop_) return std::clamp(time, 0.0f, len);
    float t = math::fmod(time, len);
    // fmod keeps the sign of the time: with length 2, -0.5 becomes 1.5.
    return t < 0.0f ? t + len : t;
}

bool AnimationClip::sampleRotation(int channel, float time, Quat& out) const {
    // On false, `out` is left as it was, here and for a channel without rotation keys.
    if (channel < 0 || channel >= static_cast<int>(channels_.size())) return false;
    const auto& keys = channels_[static_cast<size_t>(channel)].rotations;
    if (keys.empty()) return false;
    out = sampleKeys(keys, localTime(time), length(), loop_);
    return true;
}

bool AnimationClip::samplePosition(int channel, float time, Vec3& out) const {
    if (channel < 0 || channel >= static_cast<int>(channels_.size())) return false;
    const auto& keys = channels_[static_cast<size_t>(channel)].positions;
    if (keys.empty()) return false;
    out = sampleKeys(keys, localTime(time), length(), loop_);
    return true;
}

} // namespace qv
