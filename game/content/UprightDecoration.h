#pragma once
// Keeps a decoration upright on a swaying cable part: after every frame it
// takes the part's heading along the cable and drops its roll and pitch, so
// a bird sits on top of the wire whichever way the link has turned.
#include "engine/core/Component.h"

class UprightDecoration : public qv::Component {
public:
    void lateUpdate() override;
};
