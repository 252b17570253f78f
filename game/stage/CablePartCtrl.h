#pragma once
// One of the 30 simulated links of a cable. Besides this component, the
// part template carries a dynamic rigid body (with gravity) and a ball
// joint that CableCtrl hooks to the part before it; this class sizes that
// joint and the part's drawn line to the span.
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/math/Math.h"

#include <vector>

class CablePartCtrl final : public qv::Component {
public:
    qv::Ref<qv::GameObject> cablePosStart; // marker at the end toward the near tower
    qv::Ref<qv::GameObject> cablePosEnd;   // marker at the end toward the far tower
    qv::Ref<qv::GameObject> cablePartLine; // carries the part's LineRenderer, drawn along its y
    std::vector<qv::Ref<qv::GameObject>> cablePartEffect; // decorations, inactive in the template
    int colliderType = 0; // which decoration the tower switched on: 0 none, 1 first, 2 second

    // `magnitude` is the straight distance between the cable's two anchors.
    // The joint reaches 0.95 of a thirtieth of it to either side; the line
    // is drawn 1.21 of a thirtieth long (times 1.5, the template line's own
    // length).
    void setCableSize(float magnitude);
    // The first part's line, reaching back to the near anchor.
    void setCableSizeStart(qv::Vec3 length);
    // The last part's line, reaching on to the far anchor.
    void setCableSizeEnd(qv::Vec3 length);
};
