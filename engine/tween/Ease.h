#pragma once
// Easing curves: map linear progress t in [0, 1] to eased progress.
namespace qv {

enum class Ease { Linear, InQuad, OutQuad, InOutQuad, InCubic, OutCubic, InOutCubic, OutBack };

// The tweening default.
inline constexpr Ease kDefaultEase = Ease::OutQuad;

float applyEase(Ease ease, float t);

} // namespace qv
