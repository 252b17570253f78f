#pragma once
// Fades a whole UI subtree and decides whether presses reach it. The alpha
// multiplies the colours of every image and text below (nested groups
// multiply); a subtree that is not interactable neither takes presses nor
// keeps them from what lies under it, as a view that is fading away should.
#include "engine/core/Component.h"

namespace qv {

class UiGroup : public Component {
public:
    float alpha = 1.0f;
    bool interactable = true;
};

} // namespace qv
