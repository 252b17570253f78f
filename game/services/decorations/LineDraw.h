#pragma once
// A decoration: before its first frame it gives its object a vertical line,
// two units long through the object's origin, drawn in the object's own space.
#include "engine/core/Component.h"

class LineDraw : public qv::Component {
public:
    void start() override;
};
