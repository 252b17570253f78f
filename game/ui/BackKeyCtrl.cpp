/*
 * Looks up each name in turn on an Escape press and returns after one click, so answering the
 * dialog cannot also press the button behind it.
 */
#include "game/ui/BackKeyCtrl.h"

#include "engine/core/World.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiSystem.h"

void BackKeyCtrl::update() {
    if (!world().input().keyDown(qv::Key::Escape)) return;
    qv::UiSystem& ui = world().system<qv::UiSystem>();
    for (const std::string& name : buttonNames) {
        if (qv::UiButton* button = ui.findButton(name)) {
            button->click();
            return;
        }
    }
}
