/*
 * Writes a stage's state to the elements of its button. Most setters touch their own elements
 * only, but the padlock is derived: SetButtonActive and SetButtonActiveDisplay both end in
 * showLock(), which reads back the button's interactable flag and the no-data image's active state
 * instead of keeping a copy.
 */
#include "game/ui/StageSelectButton.h"

#include "engine/core/GameObject.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiRect.h"
#include "engine/ui/UiText.h"
#include "game/ui/MedalLook.h"

namespace {

void showObjectOf(qv::Component* c, bool shown) {
    if (c) c->gameObject().setActive(shown);
}

} // namespace

void StageSelectButton::SetButtonActive(bool active) {
    if (button) button->interactable = active;
    showObjectOf(inactiveImage.get(), !active);
    if (!active && inactiveImage) inactiveImage->color = qv::Color{0, 0, 0, 0.5f};
    showLock();
}

void StageSelectButton::SetButtonActiveDisplay(bool active,
                                               const std::optional<std::string>& text) {
    // Without a text the caption from an earlier call stays.
    if (text && inactiveText) inactiveText->text = *text;
    showObjectOf(noDataImage.get(), !active);
    showObjectOf(inactiveText.get(), !active);
    // Has to come after the no-data image is switched, since showLock() reads that state.
    showLock();
}

void StageSelectButton::SetLockText(const std::string& text) {
    if (lockText) lockText->text = text;
}

void StageSelectButton::showLock() {
    // With no button set this is false, so neither the padlock nor its text shows.
    const bool locked = button && !button->interactable;
    const bool nothing = noDataImage && noDataImage->gameObject().activeSelf();
    showObjectOf(lockImage.get(), locked);
    showObjectOf(lockText.get(), locked && !nothing);
}

void StageSelectButton::SetLabelText(const std::string& text) {
    if (labelText) labelText->text = text;
}

void StageSelectButton::SetTimeText(const std::string& text) {
    if (timeText) timeText->text = text;
}

void StageSelectButton::SetMedal(StageMedal::Medal medal, const std::string& text) {
    // A medal with an empty text counts as none: the label is blanked and hidden, and the time
    // gets the full width back.
    const bool shown = medal != StageMedal::None && !text.empty();
    if (medalText) {
        medalText->text = shown ? text : std::string();
        medalText->color = medalColor(medal);
    }
    showObjectOf(medalText.get(), shown);
    // The time moves over to the left half while a medal sits beside it.
    if (timeText)
        if (auto* rect = timeText->gameObject().getComponent<qv::UiRect>())
            rect->stretch(qv::Vec2(0), qv::Vec2(shown ? 104.0f : 0.0f, 0));
}

void StageSelectButton::SetStageIcon(bool active, std::shared_ptr<const qv::Image> icon) {
    showObjectOf(stageIcon.get(), active);
    if (stageIcon) stageIcon->sprite = std::move(icon);
}
