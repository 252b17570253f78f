#pragma once
// A simulated cable: a chain of 30 rigid parts hung between two anchors, from
// one tower's cable slot to the same slot of the next tower. Everyone else
// addresses a point of it by a fraction from 0 (the near tower) to 1 (the
// far tower) and asks for the world point there on its current, sagging
// shape.
//
// The chain: near anchor <- part 0 <- part 1 <- ... <- part 29 <- far anchor;
// every part's joint holds the part before it, the far anchor's joint holds
// the last part. Both anchors are kinematic; the gravity flag of the near
// anchor's body is the cable's frozen marker (on: free, off: frozen).
//
// Segment k (0..29) of a fraction runs from the near anchor (k = 0) or the
// start marker of part k, to the start marker of part k + 1 or the far
// anchor (k = 29).
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/PreparedTree.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/math/Math.h"

#include <cstdint>
#include <optional>
#include <vector>

class CablePartCtrl;
namespace qv {
class Rigidbody;
}

class CableCtrl final : public qv::Component {
public:
    std::vector<qv::Ref<qv::GameObject>> cableParts; // 30 parts, near tower first; made by init
    std::vector<qv::Ref<qv::GameObject>> cablePos;   // the near and the far anchor
    qv::Template cablePartPrefab;
    // The parts' drag during play. The part template may hang its parts
    // under a stronger pull and heavier damping while they settle hidden;
    // freezing the cable puts them back under the world's pull and this drag
    // for good (empty: the drag is left as the template made it).
    std::optional<float> partPlayDrag;
    // And whether the settle damping of slow motion stays on in play, set as
    // a frozen cable is released (empty: as the template made it).
    std::optional<bool> partPlaySettleDamping;
    float cableAdjustS = 0.95f; // stretch of the drawn line at the near end
    float cableAdjustE = 1.3f;  // and at the far end
    float __pos = 0.0f;         // the last fraction handled, times 30
    qv::Vec3 __start{0, 0, 0};  // the segment start of the last calcCablePos

    // Makes the 30 parts under this object and hooks up the chain. Parts
    // built ahead by prepareParts are taken in as they are, the rest built.
    void init();
    // Builds up to `count` more of the parts init will make, ahead of it
    // (outside the world until init takes them in). True while more are to
    // come; false once all 30 are built or the cable has been laid.
    bool prepareParts(int count);
    // The stage tells every cable its length in the distance model (0 for
    // the last tower); the cable only refits its end lines.
    void setTowerCablePosDistance(float distance);

    // Summed speed of the parts: the cable has settled once it is small.
    float partsVelocity();
    // Whether a physics step has moved the parts since init laid them. Until
    // then their speed is 0 only because nothing has simulated them yet.
    bool simulatedSinceLaid() const;
    // Slope of the segment at `percent`, radians, positive going down toward the far tower.
    float calcCableAcceleration(float percent);
    // The segment at `percent`, start to end.
    qv::Vec3 calcCableVector(float percent);
    // The world point at `percent` on the cable as it hangs now.
    qv::Vec3 calcCablePos(float percent);
    qv::GameObject* getCableParts(float percent);
    // A small upward kick to the part at `percent`.
    void calcCableAddForce(float percent);
    // The weight of whoever stands at `percent`: the part there gets heavier
    // and is pushed down (and sideways by `x`) for the next physics step.
    void calcCableWeit(float percent, float scale, float x);
    // Freezes (true) or releases (false) the whole cable. A cable already in
    // the wanted state is left alone. Once frozen, the parts hang under the
    // world's pull and the play drag whenever they are released again.
    void cablesFix(bool flg);

    // Part components, cached by init (empty before).
    const std::vector<qv::Ref<CablePartCtrl>>& partCtrls() const { return partCtrls_; }

private:
    struct Segment {
        qv::Vec3 a, b;
    };
    // Part index of a fraction in [0, 1): the truncated quotient by one thirtieth.
    int partIndex(float percent);
    Segment segment(int k) const;
    qv::Vec3 anchorPosition(int i) const;
    qv::Rigidbody* body(int part) const;
    void setEndLinePoints();

    uint64_t laidAtStep_ = 0; // the physics step count when init ran
    std::vector<qv::PreparedTree> preparedParts_;
    std::vector<qv::Ref<CablePartCtrl>> partCtrls_;
    std::vector<qv::Ref<qv::Rigidbody>> partBodies_;
};
