#pragma once
// A phone game gets interrupted: a call, the home button, another window, a
// hidden browser tab. When the application is paused that way during play,
// this opens the "Go Title?" dialog exactly as the back button does, so the
// game is paused and the player chooses on return. On the title, the menus,
// the loading and clear views, or with the dialog already up, nothing
// changes.
#include "engine/core/Component.h"

class InterruptionCtrl : public qv::Component {
public:
    void onApplicationPause(bool paused) override;
};
