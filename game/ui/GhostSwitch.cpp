/*
 * Steps the ghost choice on each press and redraws the label and tint from the resulting state.
 * The on/off setting lives in the store and the choice between rival and own best in RaceChoice,
 * so show() reads both afresh and keeps no copy that could go stale.
 */
#include "game/ui/GhostSwitch.h"

#include "engine/core/World.h"
#include "engine/store/KeyValueStore.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiText.h"
#include "game/race/GhostCtrl.h"
#include "game/race/RaceChoice.h"

void GhostSwitch::start() {
    qv::Ref<GhostSwitch> self(this);
    if (qv::UiButton* b = button.get())
        b->addListener([self] {
            // The Ref reads empty once this component is gone, so a later click does nothing.
            if (self) self->press();
        });
}

void GhostSwitch::onEnable() {
    show();
}

void GhostSwitch::press() {
    qv::KeyValueStore& store = world().system<qv::KeyValueStore>();
    bool on = GhostCtrl::ghostEnabled(world());
    const RaceChoice* choice = RaceChoice::find(world());
    bool rival = choice && choice->rival();
    // With a rival the round is rival, own best, off, rival. This first step leaves the stored
    // setting alone, since the ghost stays on.
    if (rival && on && choice->racingRival()) {
        // The rival's run, then the own best.
        RaceChoice::of(world()).setRacingRival(false);
        world().log().info("ghost: own best");
    } else {
        on = !on;
        store.setFloat(GhostCtrl::kSettingKey, on ? 1.0f : 0.0f);
        store.save();
        // Switching back on returns to the rival, otherwise the round would resume at the own best
        // and never reach the rival again.
        if (rival && on) RaceChoice::of(world()).setRacingRival(true);
        world().log().infof("ghost {}", on ? "on" : "off");
        if (rival && on) world().log().infof("ghost: {}'s run", choice->rival()->name);
    }
    show();
}

void GhostSwitch::show() {
    bool on = GhostCtrl::ghostEnabled(world());
    const RaceChoice* choice = RaceChoice::find(world());
    const RivalGhost* rival = choice ? choice->rival() : nullptr;
    std::string text = "GHOST OFF";
    qv::Color color = offColor;
    if (on && rival && choice->racingRival()) {
        text = "GHOST " + rival->name;
        color = rivalColor;
    } else if (on) {
        text = rival ? "GHOST MINE" : "GHOST ON";
        color = onColor;
    }
    if (qv::UiText* t = label.get()) t->text = text;
    if (qv::UiImage* img = image.get()) img->color = color;
}
