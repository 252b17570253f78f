/*
 * Drives the game's UI for development options and replays through the same calls its buttons
 * make. Each entry point first needs a UI manager that exists and is active, and returns false
 * without one. Showing a view can take several calls, while starting a recorded run restores its
 * state and presses the button in one.
 */
#include "game/services/devtools/DevelopmentStage.h"

#include "engine/core/World.h"
#include "engine/ui/UiNavigation.h"
#include "game/flow/MainCtrl.h"
#include "game/flow/TraceLines.h"
#include "game/race/ReplayFile.h"
#include "game/ui/UIManager.h"

namespace {

void enter(UIManager& ui, const std::string& view) {
    if (qv::UiNavigation* nav = ui.controller.get()) nav->enter(view);
}

// The UI scene's manager sets itself up before its first frame.
UIManager* readyUi() {
    UIManager* ui = UIManager::instance.get();
    return ui && ui->isActiveAndEnabled() ? ui : nullptr;
}

} // namespace

bool developmentStartStage(qv::World& world, int stageNumber) {
    UIManager* ui = readyUi();
    if (!ui) return false;
    world.log().infof("--stage {}: {} {}", stageNumber, kLinePressingStageButton, stageNumber);
    ui->PushStageButton(stageNumber);
    return true;
}

bool developmentShowView(qv::World&, const std::string& view, bool up) {
    UIManager* ui = readyUi();
    qv::UiNavigation* nav = ui ? ui->controller.get() : nullptr;
    if (!nav) return false;
    if (nav->current() == view) return nav->currentIsUp() == up;
    // Start-up shows the loading view until the title stage has settled.
    if (nav->current() != "Loading" && nav->currentIsUp()) nav->enter(view);
    // Entering a view does not count as having arrived: a later call finds it current and compares
    // its up state.
    return false;
}

bool developmentStartAsRecorded(qv::World& world, const ReplayFile& run, std::string& error) {
    UIManager* ui = readyUi();
    MainCtrl* main = MainCtrl::Instance(world);
    if (!ui || !main) {
        error = "the game's UI is not up";
        return false;
    }
    // The generator, clocks and flag are put back before the press, so whatever the press sets off
    // already runs on the recorded state.
    world.random().restore(run.seed, run.draws);
    world.restoreClock(run.clock);
    main->currentTime = run.playClock;
    main->stageClearFlg = run.stageClearFlg;
    // What each button's listeners do, in their order.
    switch (run.start) {
    case ReplayFile::Start::StageButton:
        ui->PushStageButton(run.stageButton);
        break;
    case ReplayFile::Start::StartButton:
        ui->PushStartButton();
        enter(*ui, "Loading");
        ui->TransitionLoadingScreen("MainGame");
        break;
    case ReplayFile::Start::NextStage:
        // Has to be in place before PushNextStage, since the run began from the stage recorded
        // here.
        main->stageIndex = run.previousStageIndex;
        ui->PushNextStage();
        enter(*ui, "Loading");
        ui->TransitionLoadingScreen("MainGame");
        break;
    }
    return true;
}
