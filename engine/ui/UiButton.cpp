#include "engine/ui/UiButton.h"

namespace qv {

Color UiButton::currentTint() const {
    if (!interactable) return disabledColor;
    return pressedLook_ ? pressedColor : normalColor;
}

void UiButton::click() {
    if (!interactable) return;
    ++clicks_;
    // A listener may add or remove listeners; run the ones there were.
    auto listeners = listeners_;
    for (auto& f : listeners)
        if (f) f();
}

} // namespace qv
