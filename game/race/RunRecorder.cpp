/*
 * Records a play run frame by frame and writes it out as a replay. Stage-start messages lead to
 * begin(), which snapshots the random generator, clock and view; after that update() appends a
 * frame with its inputs, and lateUpdate() adds that frame's digest and any landing. The goal and
 * the title message just set ending_, and the next lateUpdate() past the start frame calls
 * finish(). The frame that holds the start is skipped through startFrame_, so the recorded frames
 * begin with the one after it.
 */
#include "game/race/RunRecorder.h"

#include "engine/core/World.h"
#include "engine/data/Crc32.h"
#include "engine/store/DataFolder.h"
#include "engine/ui/UiNavigation.h"
#include "game/flow/MainCtrl.h"
#include "game/flow/Messages.h"
#include "game/flow/TraceLines.h"
#include "game/player/PlayerCtrl.h"
#include "game/stage/CableCtrl.h"
#include "game/stage/PowerTowerCtrl.h"
#include "game/stage/StageCtrl.h"
#include "game/ui/UIManager.h"

#include <cstring>

// The bus is given this component's pointer, so a subscription added here needs its match in
// onDisable().
void RunRecorder::onEnable() {
    qv::MessageBus& bus = world().bus();
    bus.subscribe<SelectStage>(this, &RunRecorder::OnReceive_SelectStage);
    bus.subscribe<GameStart>(this, &RunRecorder::OnReceive_GameStart);
    bus.subscribe<NextStage>(this, &RunRecorder::OnReceive_NextStage);
    bus.subscribe<StageClear>(this, &RunRecorder::OnReceive_StageClear);
    bus.subscribe<TitleStart>(this, &RunRecorder::OnReceive_TitleStart);
}

void RunRecorder::onDisable() {
    qv::MessageBus& bus = world().bus();
    bus.unsubscribe<SelectStage>(this, &RunRecorder::OnReceive_SelectStage);
    bus.unsubscribe<GameStart>(this, &RunRecorder::OnReceive_GameStart);
    bus.unsubscribe<NextStage>(this, &RunRecorder::OnReceive_NextStage);
    bus.unsubscribe<StageClear>(this, &RunRecorder::OnReceive_StageClear);
    bus.unsubscribe<TitleStart>(this, &RunRecorder::OnReceive_TitleStart);
}

void RunRecorder::OnReceive_SelectStage(int stage) {
    begin(ReplayFile::Start::StageButton, stage);
}

void RunRecorder::OnReceive_GameStart() {
    begin(ReplayFile::Start::StartButton, 0);
}

void RunRecorder::OnReceive_NextStage() {
    begin(ReplayFile::Start::NextStage, 0);
}

// The clear time is read as the message arrives, while finishing waits for lateUpdate(), so that
// the goal frame still gets its digest and landing.
void RunRecorder::OnReceive_StageClear() {
    if (!recording_) return;
    if (MainCtrl* main = MainCtrl::Instance(world())) {
        run_.cleared = true;
        run_.clearTime = main->currentTime;
    }
    ending_ = true;
}

void RunRecorder::OnReceive_TitleStart() {
    // Back to the title from the dialog: the run ends unfinished.
    if (recording_) ending_ = true;
}

// Takes the starting state before the run changes it, after closing any run still open, because
// finish() needs the old run_ that is replaced here. START and NEXT STAGE pass 0 as stageButton;
// start tells which of the three ways it was.
void RunRecorder::begin(ReplayFile::Start start, int stageButton) {
    // A stage started over a run still going (nothing in the game does that
    // today) ends the old one first.
    if (recording_) finish();
    qv::World& w = world();
    run_ = ReplayFile{};
    run_.gameVersion = QV_GAME_VERSION;
    run_.screenWidth = w.input().screenWidth();
    run_.screenHeight = w.input().screenHeight();
    screen_ = {run_.screenWidth, run_.screenHeight};
    run_.start = start;
    run_.stageButton = stageButton;
    MainCtrl* main = MainCtrl::Instance(w);
    run_.previousStageIndex = main ? main->stageIndex : 0;
    run_.playClock = main ? main->currentTime : 0.0f;
    run_.stageClearFlg = main && main->stageClearFlg;
    UIManager* ui = UIManager::instance.get();
    qv::UiNavigation* nav = ui ? ui->controller.get() : nullptr;
    // Without navigation, or with no current view, the run counts as started from the title, and
    // without navigation also as fully up.
    run_.view = nav && !nav->current().empty() ? nav->current() : std::string("Title");
    run_.viewUp = !nav || nav->currentIsUp();
    run_.seed = w.random().seed();
    run_.draws = w.random().draws();
    run_.clock = w.clockState();
    // The start frame is not among the recorded frames, so its time is kept separately.
    run_.startFrameDt = w.time().unscaledDeltaTime;
    run_.startBetweenFrames = !w.inFrame();
    recording_ = true;
    runSeconds_ = 0;
    ending_ = false;
    stageKnown_ = false;
    wasJumping_ = false;
    appPaused_.reset();
    // update() and lateUpdate() both compare the frame count with this, which keeps a run begun in
    // mid-frame from recording that frame or giving it a digest.
    startFrame_ = w.time().frameCount;
}

PlayerCtrl* RunRecorder::player() {
    StageCtrl* stage = StageCtrl::current(world());
    if (!stage || !stage->player) return nullptr;
    return stage->player->getComponent<PlayerCtrl>();
}

void RunRecorder::update() {
    if (!recording_ || world().time().frameCount == startFrame_) return;
    qv::World& w = world();
    if (!stageKnown_) {
        // The game has built the stage by now; its index is the stage's own.
        if (StageCtrl* stage = StageCtrl::current(w)) {
            run_.stageIndex = stage->stageIndex;
            stageKnown_ = true;
        }
    }
    ReplayFile::Frame f;
    f.dt = w.time().unscaledDeltaTime;
    // Checked before the frame is added, so a run may reach the limits exactly but not pass them.
    // With a limit of 10 s, 9.99 s recorded and a frame of 0.02 s, the sum is 10.01 and the run is
    // dropped. Clearing recording_ also keeps finish() from being reached for it.
    if (run_.frames.size() >= maxFrames || runSeconds_ + f.dt > maxRunSeconds) {
        // Longer than a replay may be: this run is not kept (the stage's
        // last replay stays as it was).
        w.log().infof("replay not kept: the run is longer than a replay holds ({} frames, {} s)",
                      maxFrames, maxRunSeconds);
        recording_ = false;
        ending_ = false;
        run_.frames.clear();
        run_.frames.shrink_to_fit();
        return;
    }
    runSeconds_ += f.dt;
    // The digest stays unset until lateUpdate(), when the frame's updates have run.
    f.events = w.input().frameEvents();
    f.appPaused = appPaused_;
    appPaused_.reset();
    // A window resized or a phone turned: the frame plays on the new size.
    const ReplayFile::Frame::Screen screen{w.input().screenWidth(), w.input().screenHeight()};
    if (!(screen == screen_)) {
        f.screen = screen;
        screen_ = screen;
    }
    run_.frames.push_back(std::move(f));
}

// The last call before a frame wins: a pause and a resume between two frames leave false. An empty
// value means nothing changed.
void RunRecorder::onApplicationPause(bool paused) {
    // It comes between frames, before the frame it belongs to.
    if (recording_) appPaused_ = paused;
}

void RunRecorder::lateUpdate() {
    // The check for an empty list guards back(), which is undefined on an empty vector.
    if (!recording_ || run_.frames.empty() || world().time().frameCount == startFrame_) return;
    run_.frames.back().digest = frameDigest(world());
    if (PlayerCtrl* p = player()) {
        // A landing is a frame with neither flag set right after one with jumpFlg set. A jump that
        // turns into a drop does not count, as wasJumping_ is false by the time the drop ends. The
        // frame number counts from 1: a landing in the third recorded frame is stored as 3.
        if (wasJumping_ && !p->jumpFlg && !p->dropFlg)
            run_.landings.push_back({static_cast<std::uint32_t>(run_.frames.size()),
                                     p->moveActiveCableIndex, p->posDistance});
        wasJumping_ = p->jumpFlg;
    }
    if (ending_) finish();
}

namespace {

// One running checksum of a part of a frame's state.
struct Sum {
    qv::Crc32 crc;
    // Feeds the value's raw bytes, so values must match bit for bit: 0.0 and -0.0 count as
    // different. A type with padding would bring in undefined bytes, which is why Vec3 has its own
    // overload that goes component by component.
    template <class T> void add(const T& v) {
        char bytes[sizeof v];
        std::memcpy(bytes, &v, sizeof v);
        crc.add(std::string_view(bytes, sizeof v));
    }
    void add(qv::Vec3 v) {
        add(v.x);
        add(v.y);
        add(v.z);
    }
};

} // namespace

// Five separate sums show which part of the state differs, not merely that something does. The
// order of the adds is part of the result: changing it, or what is added, makes digests in
// existing replay files stop matching. Parts that are absent add nothing, so without a MainCtrl
// just the time scale and the draw count enter.
ReplayFile::Digest RunRecorder::frameDigest(qv::World& w) {
    Sum clock, runner, cable, figures, random;
    random.add(w.random().draws());
    clock.add(w.timeScale());
    if (MainCtrl* main = MainCtrl::Instance(w)) {
        clock.add(main->currentTime);
        clock.add(main->inGameFlg);
        clock.add(main->goalFlg);
        clock.add(main->stageClearFlg);
        if (StageCtrl* stage = StageCtrl::current(w)) {
            if (stage->player)
                if (PlayerCtrl* p = stage->player->getComponent<PlayerCtrl>()) {
                    runner.add(p->posDistance);
                    runner.add(p->speed);
                    runner.add(p->moveActiveCableIndex);
                    runner.add(p->jumpFlg);
                    runner.add(p->dropFlg);
                    runner.add(p->voltFlg);
                    // The runner's place on its cable: the cable's physics shows here.
                    runner.add(p->transform().position());
                    // The cable it runs on, part by part.
                    PowerTowerCtrl* tower =
                        p->currentPowerTower ? p->currentPowerTower->getComponent<PowerTowerCtrl>()
                                             : nullptr;
                    // The index is checked against the tower's list before use: with three cables,
                    // 0 to 2 are read, and -1 or 3 leaves the cable sum empty.
                    const int slot = p->moveActiveCableIndex;
                    if (tower && slot >= 0 && slot < static_cast<int>(tower->cables.size()))
                        if (const auto& c = tower->cables[static_cast<size_t>(slot)])
                            if (CableCtrl* cc = c->getComponent<CableCtrl>())
                                for (const auto& part : cc->cableParts)
                                    if (part) cable.add(part->transform().position());
                }
            for (const auto& e : stage->enemys)
                if (e) figures.add(e->transform().position());
            for (const auto& e : stage->enemyVolts)
                if (e) figures.add(e->transform().position());
        }
    }
    // The order here must follow the order of the fields in Digest, since they are filled by
    // position.
    return {clock.crc.value(), runner.crc.value(), cable.crc.value(), figures.crc.value(),
            random.crc.value()};
}

// The flags are cleared first, so recording is over whichever way this returns. run_ is left
// intact, and run() can still hand it out when nothing is written.
void RunRecorder::finish() {
    recording_ = false;
    ending_ = false;
    if (!writeFiles) return;
    qv::World& w = world();
    // With saving off the game has said so once at start-up; no run is kept.
    if (w.system<qv::DataFolder>().savingOff()) return;
    std::string bytes = run_.serialize();
    MainCtrl* main = MainCtrl::Instance(w);
    const int stageCount = main ? static_cast<int>(main->stages.size()) : 0;
    std::string path = ReplayFile::lastRunPath(run_.stageIndex, stageCount);
    std::string error;
    if (w.system<qv::DataFolder>().writeFileAtomic(path, bytes, error))
        w.log().infof("{}: {} ({} frames, {} bytes)", kLineReplaySaved, path, run_.frames.size(),
                      bytes.size());
    else
        w.log().warningf("replay not saved: {}", error);
}
