/*
 * Fits one cable part to its span: setCableSize sets the joint's reach and the regular line, and
 * the start and end variants then replace that line's size on the two end parts, so they have to
 * run after it.
 */
#include "game/stage/CablePartCtrl.h"

#include "engine/math/Math.h"
#include "engine/physics/ConfigurableJoint.h"
#include "game/flow/Common.h"

namespace {

constexpr float kParts = static_cast<float>(Common::CABLE_PARTS_NUM);
constexpr float kSag = static_cast<float>(Common::CABLE_TARUMI);
constexpr float kSlack = static_cast<float>(Common::CABLE_PARTS_ASOBI);

} // namespace

void CablePartCtrl::setCableSize(float magnitude) {
    // Single precision, in the order written: the part count, then the sag and the slack in
    // thousandths.
    if (qv::ConfigurableJoint* joint = gameObject().getComponent<qv::ConfigurableJoint>()) {
        // The signs differ because the joint ties this part's lower side to the upper side of the
        // part before: a span of 60 gives y -1.9 here and 1.9 there.
        joint->setAnchor(qv::Vec3(0, magnitude / -kParts * kSag / 1000.0f, 0));
        joint->setConnectedAnchor(qv::Vec3(0, magnitude / kParts * kSag / 1000.0f, 0));
    }
    if (cablePartLine)
        cablePartLine->transform().setLocalScale(
            qv::Vec3(1, magnitude / kParts * kSlack / 1000.0f * 1.5f, 1));
}

void CablePartCtrl::setCableSizeStart(qv::Vec3 length) {
    if (!cablePartLine) return;
    float l = glm::length(length);
    // A length of 3.2 gives a scale of 3; a zero length collapses the line.
    cablePartLine->transform().setLocalScale(qv::Vec3(1, l / 1.6f * 1.5f, 1));
    cablePartLine->transform().setLocalPosition(qv::Vec3(0, 0, 0));
}

void CablePartCtrl::setCableSizeEnd(qv::Vec3 length) {
    if (!cablePartLine) return;
    float l = glm::length(length);
    float y = l / 1.5f * 1.5f;
    cablePartLine->transform().setLocalScale(qv::Vec3(1, y, 1));
    // The shift follows the scale: length 2 gives scale 2 and y -1.5.
    cablePartLine->transform().setLocalPosition(qv::Vec3(0, -(y - 0.5f), 0));
}
