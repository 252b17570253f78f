#pragma once
// The screen-flow manager of the UI scene. For now it only holds what the
// game controller reads: the shared instance and the stage buttons.
#include "engine/core/Component.h"
#include "engine/core/Ref.h"

#include <vector>

class StageSelectButton;

class UIManager : public qv::Component {
public:
    // Filled by the first UIManager to start; nobody clears it (it reads empty
    // once that UIManager is gone).
    static inline qv::Ref<UIManager> instance;

    // Index i holds the button labelled i + 1.
    std::vector<qv::Ref<StageSelectButton>> stageButtonList;

    void start() override;
};
