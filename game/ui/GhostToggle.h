#pragma once
// The ghost's on/off switch on the stage-select view. Its label shows the
// setting each time the view comes up; a press flips the setting and keeps
// it in the store (GhostCtrl::setGhostEnabled).
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace qv {
class UiButton;
class UiText;
} // namespace qv

class GhostToggle : public qv::Component {
public:
    qv::Ref<qv::UiButton> button;
    qv::Ref<qv::UiText> label;

    void start() override;
    void onEnable() override { refresh(); }

    void toggle();
    void refresh();
};
