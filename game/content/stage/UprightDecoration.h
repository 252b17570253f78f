#pragma once
// Keeps a decoration upright on a swaying cable part: after every frame it
// takes the part's heading along the cable and drops its roll and pitch, so
// a bird sits on top of the wire whichever way the link has turned.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

class UprightDecoration : public qv::Component {
public:
    void lateUpdate() override;

private:
    // The part's turn and our own local turn after the last pass: a frozen
    // cable's part does not turn, and the same turn gives the same result.
    bool settled_ = false;
    qv::Quat partRotation_{1, 0, 0, 0};
    qv::Quat localRotation_{1, 0, 0, 0};
};
