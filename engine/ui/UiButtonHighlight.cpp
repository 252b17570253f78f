/*
 * Copies the button's pressed state to the overlay's active flag, writing only on a change; no
 * button counts as not pressed.
 */
#include "engine/ui/UiButtonHighlight.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiButton.h"

namespace qv {

void UiButtonHighlight::lateUpdate() {
    GameObject* look = highlighted.get();
    if (!look) return;
    bool held = button && button->isPressed();
    if (look->activeSelf() != held) look->setActive(held);
}

} // namespace qv
