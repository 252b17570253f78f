#include "game/ui/InterruptionCtrl.h"

#include "engine/core/World.h"
#include "engine/ui/UiPopup.h"
#include "game/flow/TraceLines.h"
#include "game/ui/UIManager.h"

void InterruptionCtrl::onApplicationPause(bool paused) {
    if (!paused) return;
    UIManager* ui = UIManager::instance.get();
    if (!ui || ui->currentNode() != "MainGame") return;
    if (qv::UiPopup* dialog = ui->m_dialog.get(); dialog && dialog->isShowing()) return;
    world().log().tracef("{}: the back-to-title dialog comes up", kLineInterrupted);
    ui->BackButtonPush();
}
