#pragma once
// The screen-flow manager of the UI scene. It turns presses of the on-screen
// buttons into game messages, moves the navigation graph between the six
// views, shows the "Go Title?" dialog, remembers which view follows the
// loading screen, and builds the ten stage buttons. It holds no game state:
// the game controller starts, pauses and clears stages in answer to its
// messages.
//
// Before its first frame it binds its three transition hooks to the graph's
// nodes ("Loading", "Title", "MainGame" have come up). A UI scene without a
// graph gets a bare one here, six nodes without views starting at "Loading",
// so the flow also runs in a scene made in code.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"
#include "engine/core/Template.h"
#include "engine/render/Image.h"

#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace qv {
class GameObject;
class UiNavigation;
class UiPopup;
} // namespace qv

class StageSelectButton;

class UIManager : public qv::Component {
public:
    // Filled by the first UIManager to start; nobody clears it (it reads empty
    // once that UIManager is gone). One per thread: a server re-plays runs in
    // worlds of their own on several threads at once.
    static inline thread_local qv::Ref<UIManager> instance;
    // The stage-select view's buttons, labelled 1 to kStageButtons.
    static constexpr int kStageButtons = 10;
    // The stage buttons that can be pressed at all (those after them are "comming soon").
    static constexpr int kSelectableStages = 3;

    qv::Ref<qv::UiPopup> m_dialog; // the dialog fetched by the last ShowDialog
    std::string dialogName;
    qv::Ref<qv::UiNavigation> controller;
    // Index i holds the button labelled i + 1.
    std::vector<qv::Ref<StageSelectButton>> stageButtonList;
    qv::Template stageButtonPrefab;
    qv::Ref<qv::GameObject> stageButtonParent;
    std::string dialogMessage;
    std::string dialogButtonTextYes;
    std::string dialogButtonTextNo;
    // The root of each view, in the order of ViewType.
    std::vector<qv::Ref<qv::GameObject>> viewObject;
    std::string beforeViewName = "Title"; // the view to enter when loading has ended
    static constexpr std::array<const char*, 6> ViewType = {"Title",    "StageSelect", "Help",
                                                            "MainGame", "Clear",       "Loading"};
    // The world list (reached from stage select when there is a race server):
    // a node of the graph beside the six views.
    static constexpr const char* kWorldView = "World";

    void onEnable() override;
    void onDisable() override;
    void start() override;

    // ---- Bound to the buttons
    void PushStartButton();
    void PushStageSelect();
    void PushHelp();
    void PushBackButtonGoTitle();
    void PushNextStage();
    void PushRetry();
    // Stage button `stageNum` (1-based): the stage is built inside the send,
    // then the loading screen comes up with "MainGame" to follow it.
    void PushStageButton(int stageNum);
    // The "Go Title?" dialog over a paused game.
    void BackButtonPush();

    // ---- Bound to the views' transitions
    void TransitionLoadingScreen(const std::string& viewName);
    // Remembers the view that is up and brings up the loading screen.
    void TransitionLoadingScreenTest(const std::string& ignored);
    void TransitionLoadingScreenFinish();
    void TransitionTitleScreenFinish();
    void TransitionMainGameScreenFinish();

    // ---- The stage buttons, by 0-based list index; past the end nothing happens.
    void SetStageButtonLabalText(int num, const std::string& text);
    void SetStageButtonTimeText(int num, const std::string& text);
    void SetStageButtonActive(int num, bool active);
    void SetStageButtonActiveDisplay(int num, bool active, const std::optional<std::string>& text);
    void SetStageButtonIcon(int num, bool active, std::shared_ptr<const qv::Image> icon);
    // Adds button `num` (1-based) under stageButtonParent.
    void CreateStageButton(int num);

    // The graph's current node (empty before the first).
    std::string currentNode() const;

private:
    void GameClear();
    void LoadingEnd();
    void ButtonPushYes();
    void ButtonPushNo();
    void ShowDialog();
    std::string GetCurrentView() const;
    void enterNode(const std::string& name);
    StageSelectButton* buttonAt(int num) const;
};
