#pragma once
// Shows a button's highlighted look while it is held: `highlighted` (an
// overlay drawn over the button, usually a lighter copy of it with its own
// text) is active exactly while `button` is pressed.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

namespace qv {

class GameObject;
class UiButton;

class UiButtonHighlight : public Component {
public:
    Ref<UiButton> button;
    Ref<GameObject> highlighted;

    void lateUpdate() override;
};

} // namespace qv
