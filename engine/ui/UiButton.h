#pragma once
// A pressable UI element. It is hit-tested by mouse and touch, topmost first:
// a press that starts on it and ends on it clicks it. While held it shows its
// pressed look; when not interactable, its disabled look, and it still keeps
// presses from the buttons under it. The looks tint the UiImage on the same
// object.
#include "engine/core/Component.h"
#include "engine/math/Math.h"

#include <functional>
#include <vector>

namespace qv {

class UiButton : public Component {
public:
    bool interactable = true;
    Color normalColor{1, 1, 1, 1};
    Color pressedColor{0.72f, 0.72f, 0.72f, 1};
    Color disabledColor{0.6f, 0.6f, 0.6f, 0.55f};

    // Called on every click, in the order added.
    void addListener(std::function<void()> onClick) { listeners_.push_back(std::move(onClick)); }
    void removeAllListeners() { listeners_.clear(); }

    // Held down by a pointer that is still over it.
    bool isPressed() const { return pressedLook_; }
    // The tint its image gets now.
    Color currentTint() const;
    int clickCount() const { return clicks_; }

    // What the UI system calls; a click runs the listeners.
    void click();

private:
    friend class UiSystem;
    std::vector<std::function<void()>> listeners_;
    long long pointer_ = 0; // the pointer holding it (see UiSystem)
    bool held_ = false;
    bool pressedLook_ = false;
    int clicks_ = 0;
};

} // namespace qv
