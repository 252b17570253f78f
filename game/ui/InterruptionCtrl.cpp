/*
 * Turns an application pause into the back-to-title dialog. A pause in the MainGame node opens it
 * at once; one in the Loading node, outside the title, only sets a flag, which the next LoadEnd
 * message uses up to open the dialog then. Both paths go through UIManager::BackButtonPush, which
 * also sends Pause.
 */
#include "game/ui/InterruptionCtrl.h"

#include "engine/core/World.h"
#include "engine/ui/UiPopup.h"
#include "game/flow/MainCtrl.h"
#include "game/flow/Messages.h"
#include "game/flow/TraceLines.h"
#include "game/ui/UIManager.h"

void InterruptionCtrl::onEnable() {
    // After the UI manager's own (same object, added after it): play's view is up by then.
    world().bus().subscribe<LoadEnd>(this, &InterruptionCtrl::OnReceive_LoadEnd);
}

void InterruptionCtrl::onDisable() {
    world().bus().unsubscribe<LoadEnd>(this, &InterruptionCtrl::OnReceive_LoadEnd);
}

void InterruptionCtrl::onApplicationPause(bool paused) {
    if (!paused) return;
    UIManager* ui = UIManager::instance.get();
    if (!ui) return;
    if (ui->currentNode() == "Loading") {
        // A stage loading (not the title at start-up): its play will start
        // with nobody looking.
        MainCtrl* main = MainCtrl::Instance(world());
        if (main && !main->isTitle && !interruptedWhileLoading_) {
            interruptedWhileLoading_ = true;
            world().log().trace("interrupted while the stage loads: the back-to-title dialog "
                                "comes up once its run begins");
        }
        return;
    }
    if (ui->currentNode() != "MainGame") return;
    openDialog(kLineInterrupted);
}

void InterruptionCtrl::OnReceive_LoadEnd() {
    if (!interruptedWhileLoading_) return;
    // Cleared before the dialog opens, so one interruption answers one load; a later LoadEnd
    // without a new pause does nothing.
    interruptedWhileLoading_ = false;
    openDialog("a run begins after an interruption");
}

void InterruptionCtrl::openDialog(const char* why) {
    UIManager* ui = UIManager::instance.get();
    if (!ui) return;
    // A second BackButtonPush would set the dialog up again and send another Pause.
    if (qv::UiPopup* dialog = ui->m_dialog.get(); dialog && dialog->isShowing()) return;
    world().log().tracef("{}: the back-to-title dialog comes up", why);
    ui->BackButtonPush();
}
