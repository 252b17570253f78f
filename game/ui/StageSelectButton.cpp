#include "game/ui/StageSelectButton.h"

void StageSelectButton::SetButtonActive(bool active) {
    interactable = active;
    inactiveImageShown = !active;
    if (!active) inactiveImageColor = qv::Color{0, 0, 0, 0.5f};
}

void StageSelectButton::SetButtonActiveDisplay(bool active,
                                               const std::optional<std::string>& text) {
    if (text) inactiveTextValue = *text;
    noDataImageShown = !active;
    inactiveTextShown = !active;
}

void StageSelectButton::SetLabelText(const std::string& text) {
    labelTextValue = text;
}

void StageSelectButton::SetTimeText(const std::string& text) {
    timeTextValue = text;
}
