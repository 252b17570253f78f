/*
 * Flips and shows a setting held by GhostCtrl; no copy is kept here, so the label is read afresh
 * after each press.
 */
#include "game/ui/GhostToggle.h"

#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "game/player/GhostCtrl.h"

void GhostToggle::start() {
    // The listener checks this reference before use, because the button may outlive the component.
    qv::Ref<GhostToggle> self(this);
    if (button)
        button->addListener([self] {
            if (self) self->toggle();
        });
}

void GhostToggle::toggle() {
    GhostCtrl::setGhostEnabled(world(), !GhostCtrl::ghostEnabled(world()));
    refresh();
}

void GhostToggle::refresh() {
    if (label) label->text = GhostCtrl::ghostEnabled(world()) ? "GHOST: ON" : "GHOST: OFF";
}
