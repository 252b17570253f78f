/*
 * Runs once from start in three steps: strings are made to fit the number of text slots, copied
 * into those slots, and then sprites are paired with picture slots by index.
 */
#include "game/ui/UIView_Help.h"

#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"

void UIView_Help::start() {
    CreateHelpText();
    SetHelpText();
    SetHelpImage();
}

void UIView_Help::CreateHelpText() {
    // Strings set earlier are replaced too; three slots give "Help Text No.1" to "Help Text No.3".
    helpText.resize(helpTextObj.size());
    for (size_t i = 0; i < helpText.size(); ++i)
        helpText[i] = "Help Text No." + std::to_string(i + 1);
}

void UIView_Help::SetHelpText() {
    if (helpTextObj.empty() || helpText.empty()) return;
    for (size_t i = 0; i < helpTextObj.size() && i < helpText.size(); ++i)
        if (qv::UiText* slot = helpTextObj[i].get()) slot->text = helpText[i];
}

void UIView_Help::SetHelpImage() {
    if (helpImageObj.empty() || helpImage.empty()) return;
    // A slot past the end of the sprites, or with no sprite, keeps its picture.
    for (size_t i = 0; i < helpImageObj.size() && i < helpImage.size(); ++i)
        if (qv::UiImage* slot = helpImageObj[i].get(); slot && helpImage[i])
            slot->sprite = helpImage[i];
}
