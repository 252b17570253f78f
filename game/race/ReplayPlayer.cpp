#include "game/race/ReplayPlayer.h"

#include "engine/core/World.h"
#include "engine/core/WorldSystem.h"
#include "engine/input/Input.h"
#include "game/race/RunRecorder.h"
#include "game/services/devtools/DevelopmentStage.h"

#include <csignal>
#include <fmt/format.h>
#include <functional>
#include <ostream>

namespace {

// Runs an action once, in the frame step right after the UI's (which runs at
// -100): where a button press starts a stage in a played run.
class ReplayStartStep final : public qv::WorldSystem {
public:
    explicit ReplayStartStep(qv::World&) {}
    void frameStep(float) override {
        if (!action) return;
        auto a = std::move(action);
        action = nullptr;
        a();
    }
    int order() const override { return -99; }
    std::function<void()> action;
};

// A window that stalls plays at most this many recorded frames per shown one.
constexpr int kMaxFramesPerShown = 8;
// Start-up frames the game has to bring up the run's view: the title settles
// in a few seconds; a view that has not come up by then never will.
constexpr std::uint32_t kMaxStartUpFrames = 60 * 60;
// Landings the verdict lists, each way; the rest are counted.
constexpr size_t kShownLandings = 20;

std::string landingsText(const std::vector<ReplayFile::Landing>& landings) {
    std::string s;
    for (size_t k = 0; k < landings.size() && k < kShownLandings; ++k) {
        const auto& l = landings[k];
        s += fmt::format("{}{}:{}@{:.3f}", s.empty() ? "" : " ", l.frame, l.slot, l.distance);
    }
    if (landings.size() > kShownLandings)
        s += fmt::format(" and {} more", landings.size() - kShownLandings);
    return s.empty() ? "none" : s;
}

// The screen's new sizes and their frames ("915x412@405 412x915@446"), as
// bounded as the landings.
std::string screensText(const std::vector<ReplayFile::Frame>& frames) {
    std::string s;
    size_t changes = 0;
    for (size_t k = 0; k < frames.size(); ++k) {
        if (!frames[k].screen) continue;
        if (++changes <= kShownLandings)
            s += fmt::format("{}{}x{}@{}", s.empty() ? "" : " ", frames[k].screen->width,
                             frames[k].screen->height, k + 1);
    }
    if (changes > kShownLandings) s += fmt::format(" and {} more", changes - kShownLandings);
    return s.empty() ? "none" : s;
}

std::string clearText(bool cleared, float t) {
    return cleared ? fmt::format("{:.5f} s", t) : std::string("not cleared");
}

} // namespace

ReplayPlayer::ReplayPlayer(ReplayFile file, qv::World& world)
    : file_(std::move(file)), world_(&world) {}

ReplayPlayer::~ReplayPlayer() = default;

void ReplayPlayer::step(float realDt) {
    qv::World& w = *world_;
    switch (phase_) {
    case Phase::WaitUi:
        if (developmentShowView(w, file_.view, file_.viewUp)) {
            startRun();
            return;
        }
        if (++startUpFrames_ > kMaxStartUpFrames) {
            divergedAt_ = 1;
            divergence_ =
                fmt::format("the view {} did not come up{} in {} frames of start-up", file_.view,
                            file_.viewUp ? "" : " (or left)", kMaxStartUpFrames);
            phase_ = Phase::Done;
            return;
        }
        w.tick(realDt);
        return;
    case Phase::Feed: {
        const ReplayFile::Frame& f = file_.frames[next_];
        if (f.screen) w.input().setScreenSize(f.screen->width, f.screen->height);
        if (f.appPaused) w.setApplicationPaused(*f.appPaused);
        for (const qv::InputEvent& e : f.events)
            w.input().queueEvent(e);
        w.tick(f.dt);
        ++next_;
        compareFrame();
        // The first frame that differs ends the playback: what follows it
        // proves nothing.
        if (next_ == file_.frames.size() || divergedAt_) phase_ = Phase::Done;
        return;
    }
    case Phase::Done:
        return;
    }
}

void ReplayPlayer::startRun() {
    qv::World& w = *world_;
    recorder_ = w.findObjectOfType<RunRecorder>();
    if (recorder_) recorder_->writeFiles = false;
    std::string error;
    bool started = false;
    if (file_.startBetweenFrames) {
        started = developmentStartAsRecorded(w, file_, error);
    } else {
        w.system<ReplayStartStep>().action = [&] {
            started = developmentStartAsRecorded(w, file_, error);
        };
        // The frame of the press, with its recorded time.
        w.tick(file_.startFrameDt);
    }
    if (!started || !recorder_ || !recorder_->recording()) {
        divergedAt_ = 1;
        divergence_ = !started ? error : "the run did not start";
        phase_ = Phase::Done;
        return;
    }
    w.log().infof("replay: stage index {} started, {} frames to play", file_.stageIndex,
                  file_.frames.size());
    phase_ = file_.frames.empty() ? Phase::Done : Phase::Feed;
}

void ReplayPlayer::compareFrame() {
    if (divergedAt_) return;
    const ReplayFile& now = recorder_->run();
    if (now.frames.size() < next_) {
        divergedAt_ = next_;
        divergence_ = fmt::format("the run ended at frame {}, the recording goes on to frame {}",
                                  now.frames.size(), file_.frames.size());
    } else if (now.frames[next_ - 1].digest != file_.frames[next_ - 1].digest) {
        divergedAt_ = next_;
        divergence_ =
            file_.frames[next_ - 1].digest.differences(now.frames[next_ - 1].digest) + " differ";
    } else if (next_ == file_.frames.size() && recorder_->recording()) {
        divergedAt_ = next_;
        divergence_ = "the run goes on after the recording's last frame";
    }
}

int ReplayPlayer::run(float startUpDt, std::ostream& out) {
    return run(startUpDt, out, nullptr);
}

int ReplayPlayer::run(float startUpDt, std::ostream& out, const std::function<bool()>& stop) {
    while (phase_ != Phase::Done) {
        if (stop && stop()) return 2;
        step(startUpDt);
    }
    return report(out);
}

int ReplayPlayer::runUntilSignal(float startUpDt, std::ostream& out,
                                 const std::function<int()>& stopSignal) {
    while (phase_ != Phase::Done) {
        if (int sig = stopSignal ? stopSignal() : 0) {
            // Asked to end (SIGTERM, SIGINT): between frames, with what was
            // played so far, and no verdict on the rest.
            std::string line =
                fmt::format("replay: ended by {} at frame {} of {}",
                            sig == SIGINT ? "SIGINT" : "SIGTERM", next_, file_.frames.size());
            out << line << '\n';
            out.flush();
            world_->log().info(line);
            world_->log().tracef("run ended by {}", sig == SIGINT ? "SIGINT" : "SIGTERM");
            return 0;
        }
        step(startUpDt);
    }
    return report(out);
}

void ReplayPlayer::windowFrame(float realDt) {
    if (phase_ == Phase::Done) {
        // The run is over: the game goes on by itself (the clear view comes
        // up), with no input, until the window is closed.
        if (!paused_) world_->tick(realDt);
        return;
    }
    if (phase_ != Phase::Feed) {
        step(realDt);
        return;
    }
    if (paused_) return;
    budget_ += static_cast<double>(realDt) * (doubleSpeed_ ? 2.0 : 1.0);
    for (int n = 0; n < kMaxFramesPerShown && phase_ == Phase::Feed; ++n) {
        double dt = file_.frames[next_].dt;
        if (budget_ < dt) break;
        budget_ -= dt;
        step(0);
    }
    // Behind by more than a stall's worth: drop the debt, do not race to catch up.
    if (budget_ > 0.5) budget_ = 0;
}

void ReplayPlayer::viewerPause(bool paused) {
    // The viewer's own window lost focus: hold the playback until Space.
    if (paused && !paused_) {
        paused_ = true;
        world_->log().info("replay: paused");
    }
}

void ReplayPlayer::viewerInput(const qv::InputEvent& e) {
    if (e.type != qv::InputEvent::Type::KeyDown) return;
    if (e.key == qv::Key::Space) {
        paused_ = !paused_;
        world_->log().info(paused_ ? "replay: paused" : "replay: playing");
    } else if (e.key == qv::Key::Right) {
        doubleSpeed_ = !doubleSpeed_;
        world_->log().info(doubleSpeed_ ? "replay: double speed" : "replay: normal speed");
    }
}

int ReplayPlayer::report(std::ostream& out) {
    const ReplayFile empty;
    const ReplayFile& now = recorder_ ? recorder_->run() : empty;
    bool sameClear = now.cleared == file_.cleared && now.clearTime == file_.clearTime;
    bool sameLandings = now.landings == file_.landings;
    std::vector<std::string> lines = {
        fmt::format("replay: clear time recorded {}, played {}",
                    clearText(file_.cleared, file_.clearTime),
                    clearText(now.cleared, now.clearTime)),
        fmt::format("replay: landings recorded {} ({}), played {} ({})", file_.landings.size(),
                    landingsText(file_.landings), now.landings.size(), landingsText(now.landings))};
    // A window resized or a phone turned: where the run took its new sizes,
    // and where the playback did (a viewer's own window may add some).
    const std::string recordedScreens = screensText(file_.frames);
    const std::string playedScreens = screensText(now.frames);
    if (recordedScreens != "none" || playedScreens != "none")
        lines.push_back(fmt::format("replay: screen sizes recorded {}, played {}", recordedScreens,
                                    playedScreens));
    if (!divergedAt_ && (!sameClear || !sameLandings)) {
        // Digests agree but the outcome does not: name the last frame.
        divergedAt_ = static_cast<std::uint32_t>(file_.frames.size());
        divergence_ = "the clear time or the landings differ";
    }
    if (divergedAt_)
        lines.push_back(fmt::format("replay: diverges at frame {} of {}: {}", divergedAt_,
                                    file_.frames.size(), divergence_));
    else
        lines.push_back(fmt::format("replay: reproduced, {} frames", file_.frames.size()));
    if (!reported_)
        for (const std::string& l : lines) {
            out << l << '\n';
            world_->log().info(l);
        }
    out.flush();
    reported_ = true;
    return divergedAt_ ? 1 : 0;
}
