/*
 * Joins the menu views to the game over the message bus. Button handlers send messages, and hooks
 * on the navigation graph send one back when Loading, Title or MainGame has come up. Loading is a
 * stop on the way: the node to enter next waits in beforeViewName until LoadEnd arrives. The
 * confirm dialog and the stage buttons are set up here too, the buttons being addressed later by
 * their index in stageButtonList.
 */
#include "game/ui/UIManager.h"

#include "engine/core/World.h"
#include "engine/platform/BrowserPage.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiNavigation.h"
#include "engine/ui/UiPopup.h"
#include "engine/ui/UiText.h"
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
    // The first manager to start takes the shared instance; a later one leaves it alone.
    if (!instance) instance = qv::Ref<UIManager>(this);

    // With no graph set, one is built from the names in ViewType. Its start node is entered only
    // after the hooks are added, so that Loading's hook is already there when Loading comes up.
    bool bare = !controller;
    if (bare) {
        qv::UiNavigation& nav = gameObject().addComponent<qv::UiNavigation>();
        for (const char* name : ViewType)
            nav.addNode(name);
        nav.startNode = "Loading";
        controller = qv::Ref<qv::UiNavigation>(&nav);
    }
    // The hooks capture a Ref and test it on each call, so one that finds it empty does nothing.
    qv::Ref<UIManager> self(this);
    controller->addCameUpHook("Loading", [self] {
        if (self) self->TransitionLoadingScreenFinish();
    });
    controller->addCameUpHook("Title", [self] {
        if (self) self->TransitionTitleScreenFinish();
    });
    controller->addCameUpHook("MainGame", [self] {
        if (self) self->TransitionMainGameScreenFinish();
    });
    // A graph made just now has not started yet.
    if (bare) controller->enterStart();

    for (int num = 1; num <= kStageButtons; ++num)
        CreateStageButton(num);
}

void UIManager::enterNode(const std::string& name) {
    if (qv::UiNavigation* nav = controller.get()) nav->enter(name);
}

std::string UIManager::currentNode() const {
    qv::UiNavigation* nav = controller.get();
    return nav ? nav->current() : std::string();
}

// ---- Buttons

void UIManager::PushStartButton() {
    // In a phone's browser tab the game takes the whole screen from here on.
    qv::BrowserPage::requestFullscreen();
    world().bus().send<GameStart>();
}

void UIManager::PushStageSelect() {
    world().bus().send<StageSelectTransition>();
}

void UIManager::PushHelp() {
    world().bus().send<HelpTransition>();
}

void UIManager::PushBackButtonGoTitle() {
    world().bus().send<TitleTransition>();
}

void UIManager::PushNextStage() {
    world().bus().send<NextStage>();
}

void UIManager::PushRetry() {
    world().bus().send<GameRetry>();
}

// Announces the choice, brings up Loading and stores MainGame as the node LoadingEnd() enters once
// the stage is ready.
void UIManager::PushStageButton(int stageNum) {
    world().bus().send<SelectStage>(stageNum);
    enterNode("Loading");
    TransitionLoadingScreen("MainGame");
}

// The texts are set first because ShowDialog() hands them to the popup. The Pause sent here is
// matched by the Unpause that either answer sends.
void UIManager::BackButtonPush() {
    dialogButtonTextYes = "YES";
    dialogButtonTextNo = "NO";
    dialogMessage = "Go Title?";
    ShowDialog();
    world().bus().send<Pause>();
}

// ---- The dialog

void UIManager::ShowDialog() {
    dialogName = "CheckDialog";
    // Looked up anew on each call. If nothing is found m_dialog is left empty, which the YES and
    // NO handlers check before hiding it.
    m_dialog = qv::Ref<qv::UiPopup>(qv::UiPopup::find(world(), dialogName));
    qv::UiPopup* dialog = m_dialog.get();
    if (!dialog) return;
    // YES comes first here and in the callbacks below; the two orders have to agree, or a label
    // would stand on the other button's action.
    dialog->setButtonLabels({dialogButtonTextYes, dialogButtonTextNo});
    // The buttons' highlighted looks carry texts of their own.
    const std::pair<const char*, const std::string*> highlighted[] = {
        {"Container/Button - YES/Highlighted/Text", &dialogButtonTextYes},
        {"Container/Button - NO/Highlighted/Text", &dialogButtonTextNo}};
    for (const auto& [path, text] : highlighted)
        if (qv::GameObject* child = dialog->findChild(path))
            if (auto* label = child->getComponent<qv::UiText>()) label->text = *text;
    dialog->setLabelTexts({dialogMessage});
    qv::Ref<UIManager> self(this);
    dialog->setButtonCallbacks({[self] {
                                    if (self) self->ButtonPushYes();
                                },
                                [self] {
                                    if (self) self->ButtonPushNo();
                                }});
    dialog->show();
}

// Stores Title as the node to enter after Loading and hides the popup, then sends Unpause before
// TitleStart, so the pause is lifted by the time the title is asked for.
void UIManager::ButtonPushYes() {
    enterNode("Loading");
    TransitionLoadingScreen("Title");
    if (qv::UiPopup* dialog = m_dialog.get()) dialog->hide();
    world().bus().send<Unpause>();
    world().bus().send<TitleStart>();
}

void UIManager::ButtonPushNo() {
    if (qv::UiPopup* dialog = m_dialog.get()) dialog->hide();
    world().bus().send<Unpause>();
}

// ---- Transition hooks

void UIManager::TransitionLoadingScreen(const std::string& viewName) {
    // Holds the view to go to next, not the one being left: "Title" after YES, "MainGame" after a
    // stage button.
    beforeViewName = viewName;
    world().log().info("記憶" + viewName);
}

void UIManager::TransitionLoadingScreenTest(const std::string&) {
    // Read before Loading is entered, while the present view's root is still the active one, so
    // that LoadingEnd() returns to it.
    beforeViewName = GetCurrentView();
    enterNode("Loading");
}

void UIManager::TransitionLoadingScreenFinish() {
    world().bus().send<LoadTransitionFinish>();
}

void UIManager::TransitionTitleScreenFinish() {
    world().bus().send<TitleTransitionFinish>();
}

void UIManager::TransitionMainGameScreenFinish() {
    world().bus().send<MainGameTransitionFinish>();
}

// ---- Messages

void UIManager::GameClear() {
    enterNode("Clear");
}

void UIManager::LoadingEnd() {
    // Enters whichever name was stored last, so a target has to be stored before LoadEnd is sent.
    enterNode(beforeViewName);
}

std::string UIManager::GetCurrentView() const {
    // The last active root wins.
    std::string view;
    // Roots and names are paired by index, and the shorter list ends the walk. With roots 0 and 2
    // active the result is ViewType[2]; with none active it is an empty string.
    for (size_t i = 0; i < viewObject.size() && i < ViewType.size(); ++i)
        if (qv::GameObject* root = viewObject[i].get(); root && root->activeSelf())
            view = ViewType[i];
    return view;
}

// ---- Stage buttons

StageSelectButton* UIManager::buttonAt(int num) const {
    // An index from 0, unlike the number from 1 that CreateStageButton takes: in a list filled
    // from empty, "Stage Button 3" sits at index 2. Out of range gives null, which the setters
    // below skip.
    if (num < 0 || static_cast<size_t>(num) >= stageButtonList.size()) return nullptr;
    return stageButtonList[static_cast<size_t>(num)].get();
}

void UIManager::SetStageButtonLabalText(int num, const std::string& text) {
    if (StageSelectButton* b = buttonAt(num)) b->SetLabelText(text);
}

void UIManager::SetStageButtonTimeText(int num, const std::string& text) {
    if (StageSelectButton* b = buttonAt(num)) b->SetTimeText(text);
}

void UIManager::SetStageButtonActive(int num, bool active) {
    if (StageSelectButton* b = buttonAt(num)) b->SetButtonActive(active);
}

void UIManager::SetStageButtonActiveDisplay(int num, bool active,
                                            const std::optional<std::string>& text) {
    if (StageSelectButton* b = buttonAt(num)) {
        // One flag drives both overlays. Each call refreshes the padlock, so after the second it
        // reflects the press state and the no-data state together.
        b->SetButtonActive(active);
        b->SetButtonActiveDisplay(active, text);
    }
}

void UIManager::SetStageButtonIcon(int num, bool active, std::shared_ptr<const qv::Image> icon) {
    if (StageSelectButton* b = buttonAt(num)) b->SetStageIcon(active, std::move(icon));
}

void UIManager::CreateStageButton(int num) {
    qv::GameObject* parent = stageButtonParent.get();
    // Without a template or a parent no button is made, and start() carries on.
    if (!stageButtonPrefab || !parent) return;
    qv::GameObject& copy = world().instantiate(stageButtonPrefab, qv::Vec3(0), qv::Quat(1, 0, 0, 0),
                                               &parent->transform());
    // Named after its number, so scripts and tests can press it.
    copy.setName("Stage Button " + std::to_string(num));
    auto* button = copy.getComponent<qv::UiButton>();
    auto* stageButton = copy.getComponent<StageSelectButton>();
    if (!button) return;
    // Stored even when the copy has no StageSelectButton: the empty entry keeps later buttons at
    // their index, and buttonAt() returns null for it.
    stageButtonList.emplace_back(stageButton);
    qv::Ref<UIManager> self(this);
    // The number is captured by value, so each button reports its own.
    button->addListener([self, num] {
        if (self) self->PushStageButton(num);
    });
    if (stageButton) {
        stageButton->SetLabelText(std::to_string(num));
        stageButton->SetTimeText("99:99:99");
        stageButton->SetLockText("Clear stage " + std::to_string(num));
    }
}
