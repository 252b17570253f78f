#pragma once
// The cable part template and the anchors' physical set-up.
//
// The values were tuned on the raw chain (30 links, stepped by the direct
// chain solve in 6 passes per 1/60 s step) so that, for spans of 12 to 30
// units in any direction and slope, a cable hangs 2 to 10 % of its span
// below the straight line, the six cables of a tower settle within 2 s, and
// a landing kick leaves every joint closed to within 5 % of a segment:
//
//   - the part's own scale k shortens the joint reach of 0.95 of a thirtieth
//     of the span to either side, giving a chain just longer than the span;
//   - a freshly laid cable hangs hidden while the stage loads, and its parts
//     are laid close to the straight line, so gravity has to swing the
//     closed chain down into its sag. A chain that cannot stretch hangs in
//     the same curve under any pull (only its tension changes), so while it
//     settles a part is pulled four times as hard and damped all but
//     completely (1 - 1e-6 of its speed gone per second): the swing is about
//     twice as quick and dies in one go. Freezing the cable at play start
//     puts every part back under the world's pull and the play damping for
//     good: 0.8 of the speed gone per second and no settle damping, so that
//     a landing kick dips the cable, throws it back up past where it hung
//     and lets it swing out over some four to six seconds (the runner's
//     weight, the kicks and the masses a weight sets are the game's own);
//   - all but 1e-5 of the spin goes per second, and while the cable
//     settles the settle damping of slow motion stops the last creep;
//   - the near anchor is turned so that its reach points along the cable
//     (the sag then does not depend on the slope), and the far anchor holds
//     the last part a little beyond itself, which cancels the fixed half
//     unit by which the last part's joint reaches (the sag then does not
//     depend on the span).
#include "engine/core/Template.h"
#include "engine/math/Math.h"

namespace qv {
class GameObject;
}

inline constexpr float kCablePartScale = 0.5218f;
inline constexpr float kCablePartMass = 0.2f;
inline constexpr float kCablePartDrag = 0.8f; // during play
// While a cable hangs hidden before play (see above).
inline constexpr float kCablePartSettlePull = 4.0f;
inline constexpr float kCablePartSettleDrag = 0.999999f;
inline constexpr float kCablePartAngularDrag = 0.99999f;
// The far anchor's own joint anchor, along the cable (its local +z).
inline constexpr float kFarAnchorReach = 0.2676f;
// The part markers sit this far along the part's own y, to either side:
// where its joints meet the neighbours' on a span of about 19 units.
inline constexpr float kCableMarkerOffset = 0.6f;
inline constexpr float kCableLineWidth = 0.07f;

qv::Template cablePartTemplate();

// Fills a cable object: its CableCtrl and the two kinematic anchors.
void buildCable(qv::GameObject& cable);
