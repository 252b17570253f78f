/*
 * Keeps one Ref per name: add() overwrites the slot, and find() returns null for a popup that is
 * gone or going.
 */
#include "engine/ui/UiPopupRegistry.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiPopup.h"

namespace qv {

void UiPopupRegistry::add(UiPopup& popup) {
    Ref<UiPopup>& slot = popups_[popup.popupName];
    // A new name starts with an empty slot, so neither a first registration nor adding the same
    // popup again warns.
    if (slot && slot.get() != &popup)
        world_->log().warningf("ui: a second popup named '{}' replaces the first", popup.popupName);
    slot = Ref<UiPopup>(&popup);
}

UiPopup* UiPopupRegistry::find(const std::string& name) const {
    auto it = popups_.find(name);
    if (it == popups_.end()) return nullptr;
    UiPopup* p = it->second.get();
    // Going at the end of this frame counts as gone already.
    if (!p || p->destroyRequested() || p->gameObject().destroyRequested()) return nullptr;
    return p;
}

} // namespace qv
