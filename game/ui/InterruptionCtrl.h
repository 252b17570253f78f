#pragma once
// A phone game gets interrupted: a call, the home button, another window, a
// hidden browser tab. When the application is paused that way during play,
// this opens the "Go Title?" dialog exactly as the back button does, so the
// game is paused and the player chooses on return. An interruption while a
// stage loads is answered when its play starts: play begins paused under the
// dialog, whether or not the application is back by then. On the title, the
// menus and the clear view, or with the dialog already up, nothing changes.
#include "engine/core/Component.h"

class InterruptionCtrl : public qv::Component {
public:
    void onEnable() override;
    void onDisable() override;
    void onApplicationPause(bool paused) override;

private:
    void OnReceive_LoadEnd();
    void openDialog(const char* why);

    bool interruptedWhileLoading_ = false;
};
