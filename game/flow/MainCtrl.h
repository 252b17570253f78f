#pragma once
// The game controller: the one component of the game scene that starts the
// title and the stages, answers the UI's messages, animates the title logo,
// runs the play clock and keeps the best times. Every other part reaches it
// through MainCtrl::Instance(world) and reads its flags.
//
// Where things stand, told by the flags:
//
//   title stage built, cables settling    isTitle                 clock stopped
//   title running                          isTitle, inGameFlg      clock stopped
//   play stage built, cables settling      -                       clock runs (the player resets
//   it) play running                           inGameFlg               clock runs goal reached
//   goalFlg                 clock stopped
#include "engine/core/GameObject.h"
#include "engine/core/Ref.h"
#include "engine/core/Routine.h"
#include "engine/core/Template.h"
#include "engine/render/SkyMaterial.h"
#include "engine/tween/Tween.h"
#include "game/flow/MedalTimes.h"
#include "game/flow/SingletonMonoBehaviour.h"

#include <functional>
#include <optional>
#include <vector>

class StageCtrl;

class MainCtrl : public SingletonMonoBehaviour<MainCtrl> {
public:
    // ---- Set in the scene
    qv::Template titleStage;
    std::vector<qv::Ref<qv::GameObject>> titleLogo;
    std::vector<qv::Template> stages; // at least one; chosen by stage index modulo their count
    // The stages' medal times, by template index (none: that stage has no medals).
    std::vector<std::optional<MedalTimes>> stageMedals;
    qv::Ref<qv::GameObject> timePanel; // hidden on the title and while a stage is built
    qv::Ref<qv::GameObject> timeText;  // carries a qv::UiText: the running time
    qv::Ref<qv::GameObject> stageText; // carries a qv::UiText: the stage label
    qv::Ref<qv::GameObject> splitText; // carries a qv::UiText: the split at the last tower

    // ---- The current stage
    qv::Ref<qv::GameObject> stage; // empty between destroying one stage and building the next
    int stageIndex = 0;            // grows past the last template with NextStage, never reduced

    // ---- Set in the scene
    qv::Ref<qv::GameObject> flushImage; // full-screen flash of a shock (a qv::UiImage)
    qv::Ref<qv::GameObject> mainCamera;
    qv::Ref<qv::GameObject> flickGuide;
    std::optional<qv::SkyMaterial> defaultSkyBox;

    // ---- Shared state
    float currentTime = 0.0f; // the play clock, seconds
    bool inGameFlg = false;
    bool stageClearFlg = false;
    bool isTitle = false;
    bool goalFlg = false;
    std::vector<qv::TweenHandle> sequence; // one per title logo piece
    bool titleMoveFlg = false;

    void onEnable() override;
    void onDisable() override;
    void start() override;
    void update() override;

    void OnReceive_GameStart();

    // Builds the template at `sceneIndex` modulo the number of stages.
    void playStage(int sceneIndex);
    // Destroys the current stage and builds `stageObject` with index `sceneIndex`.
    void playStage(const qv::Template& stageObject, int sceneIndex);
    // The runner passed the goal tower: stop the clock, report, tell the UI,
    // and on the next frame keep the time if it is a new best.
    void goalStage();
    // The cables have settled and play begins: the UI leaves its loading view.
    void loadEnd();
    void loadStart();
    // Builds the current stage afresh on the next frame.
    void retryStage();
    // The medal times of the stage with template index `k`, if it has them.
    std::optional<MedalTimes> medalTimes(int k) const;

    // The logo pieces scatter to random places and turns.
    void titleInitialize();
    // 0 scatters the logo pieces, any other value brings them together.
    void titleMove(int direction);
    void titleSetActive(bool flg);
    // Where a scattered title piece waits, from the spot its draws gave.
    qv::Vec3 titleScatterSpot(qv::GameObject& piece, qv::Vec3 drawn);

private:
    void OnReceive_TitleStart();
    void OnReceive_NextStage();
    void OnReceive_SelectStage(int stage);
    void OnReceive_StageSelectTransition();
    void OnReceive_HelpTransition();
    void OnReceive_TitleTransition();
    void OnReceive_Pause();
    void OnReceive_Unpause();
    void OnReceive_StageClear();
    void OnReceive_LoadTransitionFinish();

    void startStage(const qv::Template& stageObject, int index);
    void startStage(int index);
    qv::Routine DelayMethod(std::function<void()> action);

    // One frame after the goal: keeps the clear time if it beats the stored one.
    void saveClearTime();
    // Fills the stage-select buttons from the stored times.
    void setSelectButton();
    // Warns once per run about each stored time that no clear could give.
    void checkStoredRecords();

    StageCtrl* currentStageCtrl();
    bool recordsChecked_ = false;
};
