#pragma once
// A decoration on a cable part (a perched bird, a damper) is drawn only
// while the part's own line is: the cables stay hidden while they settle,
// and nothing may hang in the air where the wire will be.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace qv {
class LineRenderer;
class MeshRenderer;
} // namespace qv

class ShownWithCable : public qv::Component {
public:
    qv::Ref<qv::LineRenderer> line; // the part's line
    void onEnable() override;
    void lateUpdate() override;

private:
    qv::Ref<qv::MeshRenderer> mesh_;
};
