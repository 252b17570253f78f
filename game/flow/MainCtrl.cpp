/*
 * Moves the game between the title and its stages: a bus message sets the flags and the stage
 * index, then the matching template is built in place of the current stage. Each build ends in
 * startStage, which hands the index to the new stage's StageCtrl. At the goal the clock freezes,
 * and one frame later saveClearTime compares time and medal with the store, saves what improved
 * and refills the select buttons. The logo pieces scatter or gather as those messages arrive.
 * onEnable must run before start, whose TitleStart is answered by this same component.
 */
#include "game/flow/MainCtrl.h"

#include "engine/core/World.h"
#include "engine/store/KeyValueStore.h"
#include "engine/tween/TweenSystem.h"
#include "game/flow/Common.h"
#include "game/flow/Messages.h"
#include "game/flow/SceneNames.h"
#include "game/flow/StageMedal.h"
#include "game/flow/StageRecord.h"
#include "game/flow/TimeFormat.h"
#include "game/flow/TraceLines.h"
#include "game/online/OnlineService.h"
#include "game/race/GhostCtrl.h"
#include "game/services/analytics/FacebookCtrl.h"
#include "game/stage/StageCtrl.h"
#include "game/ui/StageSelectButton.h"
#include "game/ui/SyuchusenCtrl.h"
#include "game/ui/TitleLogoLayout.h"
#include "game/ui/UIManager.h"

#include <fmt/format.h>

namespace {

constexpr int kSelectableStages = UIManager::kSelectableStages;

} // namespace

// ---------------------------------------------------------------- engine moments

void MainCtrl::onEnable() {
    // This list and the one in onDisable mirror each other. A message added here must be added
    // there too, or a disabled controller would stay subscribed to it.
    qv::MessageBus& bus = world().bus();
    bus.subscribe<TitleStart>(this, &MainCtrl::OnReceive_TitleStart);
    bus.subscribe<GameStart>(this, &MainCtrl::OnReceive_GameStart);
    bus.subscribe<StageSelectTransition>(this, &MainCtrl::OnReceive_StageSelectTransition);
    bus.subscribe<HelpTransition>(this, &MainCtrl::OnReceive_HelpTransition);
    bus.subscribe<TitleTransition>(this, &MainCtrl::OnReceive_TitleTransition);
    bus.subscribe<Pause>(this, &MainCtrl::OnReceive_Pause);
    bus.subscribe<Unpause>(this, &MainCtrl::OnReceive_Unpause);
    bus.subscribe<StageClear>(this, &MainCtrl::OnReceive_StageClear);
    bus.subscribe<NextStage>(this, &MainCtrl::OnReceive_NextStage);
    bus.subscribe<SelectStage>(this, &MainCtrl::OnReceive_SelectStage);
    bus.subscribe<LoadTransitionFinish>(this, &MainCtrl::OnReceive_LoadTransitionFinish);
}

void MainCtrl::onDisable() {
    qv::MessageBus& bus = world().bus();
    bus.unsubscribe<TitleStart>(this, &MainCtrl::OnReceive_TitleStart);
    bus.unsubscribe<GameStart>(this, &MainCtrl::OnReceive_GameStart);
    bus.unsubscribe<StageSelectTransition>(this, &MainCtrl::OnReceive_StageSelectTransition);
    bus.unsubscribe<HelpTransition>(this, &MainCtrl::OnReceive_HelpTransition);
    bus.unsubscribe<TitleTransition>(this, &MainCtrl::OnReceive_TitleTransition);
    bus.unsubscribe<Pause>(this, &MainCtrl::OnReceive_Pause);
    bus.unsubscribe<Unpause>(this, &MainCtrl::OnReceive_Unpause);
    bus.unsubscribe<StageClear>(this, &MainCtrl::OnReceive_StageClear);
    bus.unsubscribe<NextStage>(this, &MainCtrl::OnReceive_NextStage);
    bus.unsubscribe<SelectStage>(this, &MainCtrl::OnReceive_SelectStage);
    bus.unsubscribe<LoadTransitionFinish>(this, &MainCtrl::OnReceive_LoadTransitionFinish);
}

void MainCtrl::start() {
    // The UI scene arrives on a later frame; the title stage is built right
    // now, inside the send.
    world().loadSceneAdditive(kUiSceneName);
    // The handler runs inside this call, so isTitle is already set and the title stage already
    // stands when the next line runs.
    world().bus().send<TitleStart>();
    stageIndex = 0;
}

void MainCtrl::update() {
    // Only the title and the goal hold the clock. It does not ask inGameFlg, so it also counts
    // while a play stage's cables settle.
    if (!isTitle && !goalFlg) currentTime += world().time().deltaTime;
}

// ---------------------------------------------------------------- messages

void MainCtrl::OnReceive_TitleStart() {
    inGameFlg = false;
    isTitle = true;
    titleInitialize();
    // The overload that takes a template does no range check, so the title can carry index -1,
    // which lies outside the stages list.
    playStage(titleStage, -1);
}

void MainCtrl::OnReceive_GameStart() {
    // Dropped before the build, so whoever reads the flag does not take the new stage for running
    // play while its cables still settle.
    inGameFlg = false;
    isTitle = false;
    titleMove(0);
    stageIndex = 0;
    playStage(0);
}

void MainCtrl::OnReceive_NextStage() {
    inGameFlg = false;
    isTitle = false;
    titleMove(0);
    stageIndex = stageIndex + 1;
    playStage(stageIndex);
}

void MainCtrl::OnReceive_SelectStage(int stage) {
    inGameFlg = false;
    isTitle = false;
    titleMove(0);
    // The remainder keeps the sign of the stage number: 0 or less has no
    // template, and playStage refuses it.
    int count = static_cast<int>(stages.size());
    // Stage numbers in the message start at 1. With ten templates, stage 3 becomes index 2 and
    // stage 12 wraps to index 1. The count is tested first because a remainder by zero is
    // undefined.
    stageIndex = count > 0 ? (stage - 1) % count : stage - 1;
    playStage(stageIndex);
}

void MainCtrl::OnReceive_StageSelectTransition() {
    setSelectButton();
    titleMove(0);
}

void MainCtrl::OnReceive_HelpTransition() {
    titleMove(0);
}

void MainCtrl::OnReceive_TitleTransition() {
    world().log().info("OnReceive_TitleTransition called");
    titleMove(1);
}

void MainCtrl::OnReceive_Pause() {
    world().setTimeScale(0.0f);
}

void MainCtrl::OnReceive_Unpause() {
    // Without the overlay Instance has logged why; time must run again all the same.
    if (SyuchusenCtrl* lines = SyuchusenCtrl::Instance(world())) lines->setActive(false);
    world().setTimeScale(1.0f);
}

void MainCtrl::OnReceive_StageClear() {
    world().log().info(kLineStageClearCalled);
}

void MainCtrl::OnReceive_LoadTransitionFinish() {
    world().log().info("OnReceive_LoadTransitionFinish受信");
    // startStage does not lay the cables; that waits for this message. When they have settled,
    // loadEnd sends LoadEnd and the UI leaves its loading view.
    if (StageCtrl* sc = currentStageCtrl())
        sc->cablesCals();
    else
        world().log().error("loading finished but there is no stage to lay cables on");
}

// ---------------------------------------------------------------- stages

void MainCtrl::playStage(int sceneIndex) {
    int count = static_cast<int>(stages.size());
    if (count == 0) {
        world().log().error("no stage templates: cannot start a stage");
        return;
    }
    // Indexes past the last template start over: with ten templates, index 12 builds template 2.
    // C++ keeps the sign of the left side, so -3 stays -3 and is refused below, leaving the
    // current stage standing.
    int k = sceneIndex % count;
    if (k < 0) {
        world().log().errorf("no stage template for stage index {}", sceneIndex);
        return;
    }
    // The stage is told the full index, not the wrapped one. After ten templates it hears 12
    // rather than 2, and saveClearTime wraps it again to find the record.
    playStage(stages[static_cast<size_t>(k)], sceneIndex);
}

void MainCtrl::playStage(const qv::Template& stageObject, int sceneIndex) {
    // The old stage has to be destroyed first, because startStage empties the ref through which it
    // is reached.
    if (stage) stage->destroy();
    startStage(stageObject, sceneIndex);
}

void MainCtrl::startStage(const qv::Template& stageObject, int index) {
    // Emptied before the build, so code that runs during instantiate finds no current stage rather
    // than the old one.
    stage.reset();
    // Lets update count again on a play stage. currentTime is not touched here; the player resets
    // it.
    goalFlg = false;
    qv::GameObject& instance =
        world().instantiate(stageObject, qv::Vec3(0, 0, 0), qv::Quat(1, 0, 0, 0));
    stage = qv::Ref<qv::GameObject>(&instance);
    // Its own set-up runs before its first frame, by which time it knows its index.
    if (StageCtrl* sc = instance.getComponent<StageCtrl>())
        sc->stageIndex = index;
    else
        world().log().errorf("stage template {} has no StageCtrl", stageObject.name);
}

void MainCtrl::startStage(int index) {
    if (index < 0 || index >= static_cast<int>(stages.size())) {
        world().log().errorf("no stage template for stage index {}", index);
        return;
    }
    // A template here is a builder, not an object with a StageCtrl of its own:
    // the index reaches the instance in startStage, before its first frame.
    startStage(stages[static_cast<size_t>(index)], index);
}

void MainCtrl::retryStage() {
    if (stage) stage->destroy();
    // Emptied at once, so that currentStageCtrl gives null during the frame in which no stage
    // stands. The routine reads stageIndex when it runs, not when the retry is asked for.
    stage.reset();
    startRoutine(Common::DelayMethod([this] { startStage(stageIndex); }));
}

void MainCtrl::goalStage() {
    // Set before anything else so that update stops counting: saveClearTime runs a frame later and
    // must still find the time of the goal. Without a StageCtrl the flag stays set, but nothing is
    // recorded and StageClear is not sent.
    goalFlg = true;
    StageCtrl* sc = currentStageCtrl();
    if (!sc) {
        world().log().error("goal reached without a stage");
        return;
    }
    FacebookCtrl::SendEvent_StageClear(world(), "Quorvane clear stage index",
                                       static_cast<float>(sc->stageIndex));
    startRoutine(DelayMethod([this] { saveClearTime(); }));
    world().bus().send<StageClear>();
}

void MainCtrl::loadEnd() {
    world().log().info(kLineLoadEndSent);
    world().bus().send<LoadEnd>();
}

void MainCtrl::loadStart() {
    world().log().info("ローディング開始のメッセージバスをUIに送信");
}

// The action is taken by value so that the coroutine keeps its own copy across the wait. A
// reference could point to a temporary that is gone by the next frame.
qv::Routine MainCtrl::DelayMethod(std::function<void()> action) {
    co_await qv::NextFrame{};
    action();
}

StageCtrl* MainCtrl::currentStageCtrl() {
    // Null both when no stage stands and when the stage's template has no StageCtrl, so callers
    // need only one test.
    return stage ? stage->getComponent<StageCtrl>() : nullptr;
}

// ---------------------------------------------------------------- title logo

void MainCtrl::titleInitialize() {
    if (timePanel) timePanel->setActive(false);
    qv::Random& random = world().random();
    for (auto& piece : titleLogo) {
        // An empty slot is skipped before any draw, so it uses up no random numbers.
        if (!piece) continue;
        // One draw per statement: the order of the draws is part of the look.
        float x = random.rangeFloat(-40.0f, 40.0f);
        float y = random.rangeFloat(-50.0f, 50.0f);
        float z = random.rangeFloat(60.0f, 90.0f);
        piece->transform().setLocalPosition(titleScatterSpot(*piece, qv::Vec3(x, y, z)));
        float rx = random.rangeFloat(-180.0f, 180.0f);
        float ry = random.rangeFloat(-180.0f, 180.0f);
        float rz = random.rangeFloat(-180.0f, 180.0f);
        piece->transform().setLocalEulerAngles(qv::Vec3(rx, ry, rz));
    }
    titleMoveFlg = false;
}

void MainCtrl::titleMove(int direction) {
    if (sequence.size() < titleLogo.size()) sequence.resize(titleLogo.size());
    qv::TweenSystem& tweens = world().system<qv::TweenSystem>();
    qv::Random& random = world().random();
    for (size_t i = 0; i < titleLogo.size(); ++i) {
        // Stopped where it stands, so the next move starts from there.
        sequence[i].kill();
        if (!titleLogo[i]) continue;
        qv::Transform& piece = titleLogo[i]->transform();
        auto seq = tweens.sequence();
        if (direction != 0) {
            float delay = random.rangeFloat(0.1f, 0.7f);
            // A piece's assembled place is the origin of its parent, unturned. Move and turn share
            // one delay so they stay in step; with a delay of 0.5 and a length of 1.2 the piece
            // arrives after 1.7 seconds.
            seq->append(tweens.localMove(piece, qv::Vec3(0, 0, 0), 1.2f, delay))
                .join(tweens.localRotate(piece, qv::Vec3(0, 0, 0), 1.2f, delay));
        } else {
            // Drawn into named values in the same order as in titleInitialize, since C++ does not
            // fix the order in which the arguments of one call are evaluated.
            float x = random.rangeFloat(-40.0f, 40.0f);
            float y = random.rangeFloat(-50.0f, 50.0f);
            float z = random.rangeFloat(60.0f, 90.0f);
            float rx = random.rangeFloat(-180.0f, 180.0f);
            float ry = random.rangeFloat(-180.0f, 180.0f);
            float rz = random.rangeFloat(-180.0f, 180.0f);
            seq->append(tweens.localMove(piece, titleScatterSpot(*titleLogo[i], qv::Vec3(x, y, z)),
                                         1.0f))
                .join(tweens.localRotate(piece, qv::Vec3(rx, ry, rz), 1.0f));
        }
        sequence[i] = tweens.play(seq);
    }
    titleMoveFlg = true;
}

qv::Vec3 MainCtrl::titleScatterSpot(qv::GameObject& piece, qv::Vec3 drawn) {
    // The draws' ranges are x -40..40 and y -50..50: on a narrow screen the
    // logo's layout draws the spot in toward the middle, so that the letter
    // flies back inside the picture.
    qv::Transform* logo = piece.transform().parent();
    TitleLogoLayout* layout = logo ? logo->gameObject().getComponent<TitleLogoLayout>() : nullptr;
    // The 40 and 50 are the half ranges of the x and y draws in titleInitialize and titleMove, and
    // must change together with them. A piece with no parent, or whose parent has no layout, keeps
    // the drawn spot.
    return layout ? layout->inPicture(drawn, qv::Vec2(40.0f, 50.0f)) : drawn;
}

void MainCtrl::titleSetActive(bool flg) {
    for (auto& piece : titleLogo)
        if (piece) piece->setActive(flg);
}

// ---------------------------------------------------------------- records

void MainCtrl::saveClearTime() {
    StageCtrl* sc = currentStageCtrl();
    if (!sc || stages.empty()) {
        world().log().error("clear time not recorded: the stage is gone");
        return;
    }
    int k = sc->stageIndex % static_cast<int>(stages.size());
    qv::KeyValueStore& store = world().system<qv::KeyValueStore>();
    // Runs before anything is written, so an impossible stored time can still be reported before
    // this clear replaces it.
    checkStoredRecords();
    bool newBest = StageRecord::beats(currentTime, store, k);
    if (newBest) store.setFloat(StageRecord::key(k), currentTime);
    // The best medal won is kept beside the best time.
    bool newMedal = false;
    if (std::optional<MedalTimes> times = medalTimes(k)) {
        StageMedal::Medal won = StageMedal::earned(currentTime, *times);
        // A medal can be new without a new best: with 40.00 stored but no medal, a clear in 41.00
        // under a gold time of 45.00 earns gold. The store is then saved, but the ghost stays as
        // it is.
        newMedal = StageMedal::keep(store, k, won);
        if (newMedal)
            world().log().tracef("medal kept: {} on stage {}", StageMedal::text(won, *times),
                                 k + 1);
    }
    // The ghost follows the record: a best that could not be kept keeps the
    // old ghost as well.
    if ((newBest || newMedal) && store.save() && newBest) {
        if (GhostCtrl* ghost = sc->gameObject().getComponent<GhostCtrl>()) ghost->saveRecording(k);
        // A kept best goes to the race server, when one is in use.
        if (OnlineService* online = OnlineService::find(world())) online->newBest(k + 1);
    }
    setSelectButton();
}

std::optional<MedalTimes> MainCtrl::medalTimes(int k) const {
    // The medal list may be shorter than the list of stages; a stage beyond its end simply has no
    // medals.
    if (k < 0 || k >= static_cast<int>(stageMedals.size())) return std::nullopt;
    return stageMedals[static_cast<size_t>(k)];
}

void MainCtrl::checkStoredRecords() {
    if (recordsChecked_) return;
    // Set before the loop, so later calls from saveClearTime or setSelectButton return at once.
    // The check only logs and leaves the stored values as they are.
    recordsChecked_ = true;
    qv::KeyValueStore& store = world().system<qv::KeyValueStore>();
    for (int i = 0; i < static_cast<int>(stages.size()); ++i) {
        std::string key = StageRecord::key(i);
        if (!store.hasKey(key)) continue;
        float t = store.getFloat(key, 0.0f);
        if (!StageRecord::possible(t))
            world().log().warningf("record {} = {} is not a possible clear time; stage {} counts "
                                   "as not cleared until its next clear",
                                   key, t, i + 1);
    }
}

void MainCtrl::setSelectButton() {
    checkStoredRecords();
    UIManager* ui = UIManager::instance.get();
    if (!ui) {
        world().log().error("stage buttons not filled: there is no UIManager");
        return;
    }
    auto& buttons = ui->stageButtonList;
    if (buttons.size() < static_cast<size_t>(UIManager::kStageButtons))
        world().log().errorf("stage buttons: expected {}, found {}", UIManager::kStageButtons,
                             buttons.size());
    qv::KeyValueStore& store = world().system<qv::KeyValueStore>();
    // Bounded by both counts, so a list that is too short is still filled as far as it goes after
    // the error above.
    for (int i = 0; i < UIManager::kStageButtons && i < static_cast<int>(buttons.size()); ++i) {
        StageSelectButton* button = buttons[static_cast<size_t>(i)].get();
        if (!button) continue;
        if (i >= kSelectableStages) {
            button->SetButtonActive(false);
            button->SetButtonActiveDisplay(false, std::string("comming\nsoon"));
            continue;
        }
        std::string key = StageRecord::key(i);
        std::string label = fmt::format("stage\n{}", i + 1);
        // best gives nothing for an impossible stored time as well as for a missing one, so both
        // end in the branch with the dashes.
        if (std::optional<float> t = StageRecord::best(store, i)) {
            button->SetButtonActive(true);
            button->SetButtonActiveDisplay(true, label);
            button->SetLabelText(label);
            button->SetTimeText(formatTime(*t));
            world().log().tracef("stage button {} {} {}", i + 1, kLineBestTimeShown,
                                 formatTime(*t));
            std::optional<MedalTimes> times = medalTimes(i);
            // A medal left in the store is not shown when the stage has no medal times, because
            // its text needs the limit.
            StageMedal::Medal medal = times ? StageMedal::stored(store, i) : StageMedal::None;
            button->SetMedal(medal, times ? StageMedal::text(medal, *times) : std::string());
        } else {
            button->SetButtonActive(false);
            button->SetButtonActiveDisplay(true, label);
            button->SetLabelText(label);
            button->SetTimeText("--:--.--");
            button->SetMedal(StageMedal::None, std::string());
        }
    }
}
