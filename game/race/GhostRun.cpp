#include "game/race/GhostRun.h"

#include <algorithm>
#include <array>

namespace {

// In the order of GhostRun::Clip.
constexpr std::array<std::string_view, GhostRun::ClipCount> kClipStates{
    "Run", "Jump001", "Jump002", "Jump003", "Jump101", "Reset"};
constexpr std::array<std::string_view, GhostRun::ClipCount> kClipTriggers{
    "", "Jump001", "Jump002", "Jump003", "Jump101", "reset"};

// How far a sample is past the tower on its own slot; empty for a slot the
// table does not have.
std::optional<float> pastTower(const GhostSample& s, const std::vector<float>& towerDistance) {
    if (s.slot >= towerDistance.size()) return std::nullopt;
    return s.distance - towerDistance[s.slot];
}

} // namespace

GhostRun::Clip GhostRun::clipOf(std::string_view stateName) {
    for (size_t i = 0; i < kClipStates.size(); ++i)
        if (kClipStates[i] == stateName) return static_cast<Clip>(i);
    return Run;
}

std::string_view GhostRun::triggerOf(Clip clip) {
    return clip < ClipCount ? kClipTriggers[clip] : std::string_view();
}

bool GhostRun::add(const GhostSample& sample) {
    if (samples.size() >= kMaxSamples) return false;
    samples.push_back(sample);
    return true;
}

std::optional<GhostSample> GhostRun::poseAt(float t) const {
    if (samples.empty()) return std::nullopt;
    if (!(t > samples.front().time)) return samples.front();
    if (t >= samples.back().time) return samples.back();
    // The first sample later than t; the one before it is at or before t.
    auto after = std::upper_bound(samples.begin(), samples.end(), t,
                                  [](float v, const GhostSample& s) { return v < s.time; });
    const GhostSample& b = *(after - 1);
    const GhostSample& a = *after;
    float span = a.time - b.time;
    float f = span > 0.0f ? (t - b.time) / span : 1.0f;
    GhostSample out = b;
    out.time = t;
    out.distance = qv::math::lerp(b.distance, a.distance, f);
    out.hipsPosition = qv::math::lerp(b.hipsPosition, a.hipsPosition, f);
    out.hipsRotation = qv::math::slerp(b.hipsRotation, a.hipsRotation, f);
    return out;
}

std::optional<float> GhostRun::crossing(const GhostSample& before, const GhostSample& after,
                                        const std::vector<float>& towerDistance) {
    auto fb = pastTower(before, towerDistance);
    auto fa = pastTower(after, towerDistance);
    if (!fb || !fa || !(*fa >= 0.0f)) return std::nullopt;
    // Already past it (a jump onto a slot where the tower lies further back).
    if (!(*fb < 0.0f)) return before.time;
    // Straight between the two samples: where the gap to the tower closes.
    float f = -*fb / (*fa - *fb);
    return before.time + (after.time - before.time) * f;
}

std::optional<float> GhostRun::timeAtTower(const std::vector<float>& towerDistance) const {
    if (samples.empty()) return std::nullopt;
    auto first = pastTower(samples.front(), towerDistance);
    if (first && *first >= 0.0f) return samples.front().time;
    for (size_t i = 1; i < samples.size(); ++i)
        if (auto t = crossing(samples[i - 1], samples[i], towerDistance)) return t;
    return std::nullopt;
}
