/*
 * Puts a text on the title view's notice line and hides it again after kSeconds. The log gets the
 * text first, even when there is no line to show it on.
 */
#include "game/online/OnlineNotice.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiText.h"
#include "game/flow/Common.h"
#include "game/ui/UIManager.h"

void OnlineNotice::show(qv::World& world, const std::string& text) {
    UIManager* ui = UIManager::instance.get();
    world.log().infof("online notice: {}", text);
    if (!ui || ui->viewObject.empty() || !ui->viewObject[0]) return;
    qv::GameObject* line = Common::FindDeep(*ui->viewObject[0], kObjectName, true);
    qv::UiText* t = line ? line->getComponentInChildren<qv::UiText>(true) : nullptr;
    if (!t) return;
    t->text = text;
    line->setActive(true);
    qv::Ref<qv::GameObject> shown(line);
    // The routine runs on the UI manager and holds the line by Ref, since the line may be gone
    // when the time is up.
    ui->startRoutine(Common::DelayMethod(kSeconds, [shown, text] {
        // A later notice keeps its own time.
        qv::UiText* now = shown ? shown->getComponentInChildren<qv::UiText>(true) : nullptr;
        if (now && now->text == text) shown->setActive(false);
    }));
}
