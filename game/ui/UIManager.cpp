#include "game/ui/UIManager.h"

#include "game/ui/StageSelectButton.h"

void UIManager::start() {
    if (!instance) instance = qv::Ref<UIManager>(this);
}
