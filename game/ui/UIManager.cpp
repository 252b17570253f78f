#include "game/ui/UIManager.h"

#include "engine/core/World.h"
#include "game/flow/Messages.h"
#include "game/ui/StageSelectButton.h"

void UIManager::onEnable() {
    world().bus().subscribe<StageClear>(this, &UIManager::GameClear);
    world().bus().subscribe<LoadEnd>(this, &UIManager::LoadingEnd);
}

void UIManager::onDisable() {
    world().bus().unsubscribe<StageClear>(this, &UIManager::GameClear);
    world().bus().unsubscribe<LoadEnd>(this, &UIManager::LoadingEnd);
}

void UIManager::start() {
    if (!instance) instance = qv::Ref<UIManager>(this);
    // The graph's starting node: the title stage settles behind the loading view.
    enterNode("Loading");
}

void UIManager::update() {
    // The loading view has come up one frame after its node was entered.
    if (node_ == "Loading" && !loadingUp_ && world().time().frameCount > enteredFrame_) {
        loadingUp_ = true;
        TransitionLoadingScreenFinish();
    }
}

void UIManager::enterNode(const std::string& name) {
    node_ = name;
    enteredFrame_ = world().time().frameCount;
    loadingUp_ = false;
    world().log().tracef("view entered {}", name);
}

void UIManager::PushStageButton(int stageNum) {
    world().bus().send<SelectStage>(stageNum);
    enterNode("Loading");
    TransitionLoadingScreen("MainGame");
}

void UIManager::TransitionLoadingScreen(const std::string& viewName) {
    beforeViewName = viewName;
    world().log().info("記憶" + viewName);
}

void UIManager::TransitionLoadingScreenFinish() {
    world().bus().send<LoadTransitionFinish>();
}

void UIManager::GameClear() {
    enterNode("Clear");
}

void UIManager::LoadingEnd() {
    enterNode(beforeViewName);
}
