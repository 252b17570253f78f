#pragma once
// A ring of light round the cable a pulse sits on, so that the cable can be
// told even where pulses bunch at a tower. Every frame it turns its object
// so that the ring stands across the row at the pulse's tower (its z axis
// along the span); it reads the pulse and never changes it.
#include "engine/core/Component.h"

class CableRing : public qv::Component {
public:
    void lateUpdate() override;
};
