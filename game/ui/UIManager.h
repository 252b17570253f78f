#pragma once
// The screen-flow manager of the UI scene. For now it holds what the game
// controller reads (the shared instance and the stage buttons) and the
// loading step of the flow: its navigation graph starts at "Loading", the
// loading view counts as come up one frame after "Loading" is entered, and
// that sends LoadTransitionFinish (the stage then lays its cables). LoadEnd
// enters the view remembered behind the loading screen; StageClear enters
// "Clear".
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class StageSelectButton;

class UIManager : public qv::Component {
public:
    // Filled by the first UIManager to start; nobody clears it (it reads empty
    // once that UIManager is gone).
    static inline qv::Ref<UIManager> instance;

    // Index i holds the button labelled i + 1.
    std::vector<qv::Ref<StageSelectButton>> stageButtonList;

    std::string beforeViewName = "Title"; // the view to enter when loading has ended
    static constexpr std::array<const char*, 6> ViewType = {"Title",    "StageSelect", "Help",
                                                            "MainGame", "Clear",       "Loading"};

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;

    // Stage button `stageNum` (1-based): the stage is built inside the send,
    // then the loading screen comes up with "MainGame" to follow it.
    void PushStageButton(int stageNum);
    void TransitionLoadingScreen(const std::string& viewName);
    // The loading view has come up.
    void TransitionLoadingScreenFinish();

    // The navigation graph: enter a node by name; the node now entered.
    void enterNode(const std::string& name);
    const std::string& currentNode() const { return node_; }

private:
    void GameClear();
    void LoadingEnd();

    std::string node_;
    uint64_t enteredFrame_ = 0;
    bool loadingUp_ = false;
};
