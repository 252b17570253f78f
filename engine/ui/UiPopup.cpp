/*
 * Shows and hides a popup through the UiView on its object and routes clicks by button index. The
 * text setters write straight into the listed texts, while callbacks sit in their own list, which
 * the button listeners read at each click. A new callback list therefore needs no new listeners,
 * but reordering `buttons` after they are hooked would leave clicks bound to the old places.
 */
#include "engine/ui/UiPopup.h"

#include "engine/core/World.h"
#include "engine/ui/ChildPath.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiPopupRegistry.h"
#include "engine/ui/UiText.h"
#include "engine/ui/UiView.h"

namespace qv {

UiPopup* UiPopup::find(World& world, const std::string& name) {
    UiPopupRegistry* registry = world.findSystem<UiPopupRegistry>();
    // A world without a registry reads the same as an unknown name.
    return registry ? registry->find(name) : nullptr;
}

UiView& UiPopup::view() {
    if (UiView* v = gameObject().getComponent<UiView>()) return *v;
    return gameObject().addComponent<UiView>();
}

void UiPopup::setButtonLabels(const std::vector<std::string>& texts) {
    for (size_t i = 0; i < texts.size() && i < buttons.size(); ++i)
        if (UiText* t = buttons[i].label.get()) t->text = texts[i];
}

void UiPopup::setLabelTexts(const std::vector<std::string>& texts) {
    for (size_t i = 0; i < texts.size() && i < labels.size(); ++i)
        if (UiText* t = labels[i].get()) t->text = texts[i];
}

void UiPopup::hookButtons() {
    // Each button gets one listener, once, that calls whatever callback its
    // place holds at the moment of the click.
    Ref<UiPopup> self(this);
    // `hooked_` lasts between calls, so buttons appended later are hooked by the next
    // setButtonCallbacks() and earlier ones are not hooked twice. A null entry is counted too, so
    // the button must be set before the first call.
    for (; hooked_ < buttons.size(); ++hooked_) {
        UiButton* b = buttons[hooked_].button.get();
        if (!b) continue;
        size_t index = hooked_;
        b->addListener([self, index] {
            // A button past the end of the callback list does nothing.
            if (!self || index >= self->callbacks_.size()) return;
            auto callback = self->callbacks_[index]; // it may replace the list
            if (callback) callback();
        });
    }
}

void UiPopup::setButtonCallbacks(std::vector<std::function<void()>> callbacks) {
    hookButtons();
    callbacks_ = std::move(callbacks);
}

void UiPopup::show() {
    UiView& v = view();
    if (v.isShowing()) return;
    world().log().tracef("popup shown {}", popupName);
    v.show();
}

void UiPopup::hide() {
    UiView& v = view();
    if (!v.isShowing()) return;
    world().log().tracef("popup hidden {}", popupName);
    v.hide();
}

bool UiPopup::isShowing() const {
    const UiView* v = gameObject().getComponent<UiView>();
    // Being const, this adds no view; without one, the object's active flag answers.
    return v ? v->isShowing() : gameObject().activeSelf();
}

GameObject* UiPopup::findChild(const std::string& path) const {
    return findChildByPath(gameObject(), path);
}

} // namespace qv
