#include "app/Autopilot.h"

#include "app/Options.h"
#include "engine/audio/AudioSystem.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/store/DataFolder.h"
#include "game/content/GameContent.h"
#include "game/flow/MainCtrl.h"
#include "game/player/PlayerCtrl.h"
#include "game/race/RunRecorder.h"
#include "game/services/devtools/DevelopmentStage.h"
#include "game/stage/StageCtrl.h"

#include <algorithm>
#include <cstdlib>
#include <fmt/format.h>
#include <set>

namespace {

constexpr float kDt = 1.0f / 60.0f;
constexpr int kScreenWidth = 540, kScreenHeight = 960;
// Start-up and the stage's loading take a few seconds; this is far beyond.
constexpr int kMaxStartFrames = 60 * 60;
// How long before a hit a flick may be given, in frames: the jump lasts half
// a second (30 frames), so the first is just in time and the last leaves the
// runner on the new cable for a while before the hazard comes by.
constexpr int kLeads[] = {12, 24, 40};
// A flick needs the jump before it to be over (30 frames) and a frame of run.
constexpr int kFlickGap = 32;
// Frames between the places where the search tries a flick for a shorter way.
constexpr int kWayStep = 90;
// Sound kept after the goal: the clear, the new best and a medal's cue.
constexpr int kWavAfterGoalFrames = 180;
constexpr const char* kDirectionNames[] = {"U", "UR", "R", "DR", "D", "DL", "L", "UL"};

// The swipe of a direction, as unit steps on the screen (y up); the
// diagonals as the key flicks have them, so no libm rounding enters a run.
qv::Vec2 unitOf(int direction) {
    constexpr float d = 0.70710678f;
    static const qv::Vec2 units[] = {{0, 1},  {d, d},   {1, 0},  {d, -d},
                                     {0, -1}, {-d, -d}, {-1, 0}, {-d, d}};
    return units[direction & 7];
}

void queueMouse(qv::World& w, qv::InputEvent::Type type, qv::Vec2 at) {
    qv::InputEvent move;
    move.type = qv::InputEvent::Type::MouseMove;
    move.position = at;
    w.input().queueEvent(move);
    qv::InputEvent e;
    e.type = type;
    e.position = at;
    w.input().queueEvent(e);
}

PlayerCtrl* runner(qv::World& w) {
    StageCtrl* stage = StageCtrl::current(w);
    return stage && stage->player ? stage->player->getComponent<PlayerCtrl>() : nullptr;
}

std::string planText(const std::vector<AutopilotFlick>& plan) {
    std::string s;
    for (const AutopilotFlick& f : plan)
        s +=
            fmt::format("{}{}:{}", s.empty() ? "" : " ", f.frame, kDirectionNames[f.direction & 7]);
    return s.empty() ? "none" : s;
}

} // namespace

Autopilot::Autopilot(std::string stagesDir, int stageNumber, std::optional<int> seed)
    : stagesDir_(std::move(stagesDir)), stageNumber_(stageNumber), seed_(seed) {}

AutopilotRun Autopilot::play(const std::vector<AutopilotFlick>& plan, int frameCap,
                             ReplayFile* record, const std::string& wavPath) const {
    AutopilotRun run;
    qv::World w;
    if (!wavPath.empty()) w.system<qv::AudioSystem>().startRecording();
    // Nothing of a search reaches the player's records.
    w.system<qv::DataFolder>().setWritesDiscarded(true);
    w.input().setScreenSize(kScreenWidth, kScreenHeight);
    if (seed_) w.random().setSeed(*seed_);
    GameContentOptions content;
    content.stagesDir = stagesDir_;
    std::string error;
    if (!registerGameContent(w, content, error)) return run;
    w.loadSceneNow(kGameSceneName);

    // The stage's button, pressed between two frames as --stage does; then
    // the frames until its play begins.
    bool pressed = false, left = false;
    for (int f = 0; f < kMaxStartFrames && !run.started; ++f) {
        if (!pressed && w.findScene("UI_Scene")) pressed = developmentStartStage(w, stageNumber_);
        w.tick(kDt);
        MainCtrl* main = MainCtrl::Instance(w);
        if (!pressed || !main) continue;
        if (!main->inGameFlg) left = true;
        run.started = left && main->inGameFlg && !main->isTitle && runner(w);
    }
    if (!run.started) return run;
    RunRecorder* recorder = w.findObjectOfType<RunRecorder>();
    if (recorder) recorder->writeFiles = false;

    const qv::Vec2 from(kScreenWidth * 0.5f, kScreenHeight * 0.5f);
    size_t next = 0;
    std::optional<qv::Vec2> release;
    bool dropped = false, shocked = false;
    for (int frame = 1; frame <= frameCap; ++frame) {
        if (release) {
            queueMouse(w, qv::InputEvent::Type::MouseUp, *release);
            release.reset();
        }
        while (next < plan.size() && plan[next].frame < frame)
            ++next; // a flick planned inside another's press is dropped
        if (next < plan.size() && plan[next].frame == frame) {
            const AutopilotFlick& f = plan[next++];
            queueMouse(w, qv::InputEvent::Type::MouseDown, from);
            release = from + unitOf(f.direction) * (f.length / 100.0f * kScreenHeight);
        }
        w.tick(kDt);
        run.frames = frame;
        MainCtrl* main = MainCtrl::Instance(w);
        PlayerCtrl* p = runner(w);
        if (!main || !p) break;
        run.slotAt.push_back(p->moveActiveCableIndex);
        if (p->dropFlg && !dropped) run.hits.push_back({frame, false});
        if (p->voltFlg && !shocked) run.hits.push_back({frame, true});
        dropped = p->dropFlg;
        shocked = p->voltFlg;
        if (main->stageClearFlg) {
            run.cleared = true;
            run.clearTime = main->currentTime;
            break;
        }
    }
    if (record && recorder) {
        // The recorder closes the run a frame or two after the goal.
        for (int f = 0; f < 10 && recorder->recording(); ++f)
            w.tick(kDt);
        if (!recorder->recording()) *record = recorder->run();
    }
    if (!wavPath.empty()) {
        for (int f = 0; f < kWavAfterGoalFrames; ++f)
            w.tick(kDt);
        std::string error;
        if (!w.system<qv::AudioSystem>().writeRecording(wavPath, error)) run.wavError = error;
    }
    return run;
}

AutopilotResult Autopilot::search(int maxRuns) const {
    AutopilotResult r;
    r.noInput = play({}, kMaxPlayFrames);
    r.best = r.noInput;
    r.runs = 1;
    if (!r.noInput.started) return r;
    auto better = [](const AutopilotRun& a, const AutopilotRun& b) {
        if (a.cleared != b.cleared) return a.cleared;
        return a.cleared && a.clearTime < b.clearTime;
    };
    // The plan with one flick more, and its run.
    struct Try {
        std::vector<AutopilotFlick> plan;
        AutopilotRun run;
    };
    auto tryFlick = [&](const AutopilotFlick& f) {
        Try t{r.plan, {}};
        t.plan.insert(std::upper_bound(t.plan.begin(), t.plan.end(), f,
                                       [](const AutopilotFlick& a, const AutopilotFlick& b) {
                                           return a.frame < b.frame;
                                       }),
                      f);
        // A run still going when the best one had cleared cannot beat it.
        t.run = play(t.plan, r.best.cleared ? r.best.frames : kMaxPlayFrames);
        ++r.runs;
        return t;
    };
    auto take = [&](Try& t) {
        if (!better(t.run, r.best)) return false;
        r.best = std::move(t.run);
        r.plan = std::move(t.plan);
        return true;
    };
    // A flick to each cable reachable from where the best run was at `frame`.
    auto flicksAt = [&](int frame) {
        std::vector<AutopilotFlick> out;
        if (frame < 1 || frame > static_cast<int>(r.best.slotAt.size())) return out;
        for (const AutopilotFlick& f : r.plan)
            if (std::abs(f.frame - frame) < kFlickGap) return out;
        const int slot = r.best.slotAt[static_cast<size_t>(frame - 1)];
        std::set<int> targets;
        for (int d = 0; d < 8 && slot >= 0 && slot <= 5; ++d) {
            const PlayerCtrl::JumpRule* rule = PlayerCtrl::jumpRule(d);
            int target = rule ? rule->target[static_cast<size_t>(slot)] : -1;
            if (target >= 0 && targets.insert(target).second)
                out.push_back({frame, d, kFlickLength});
        }
        return out;
    };

    // First the hits, earliest first: a flick a little before each.
    int settledUpTo = 0; // hits at or before this frame are left as they are
    // Then the way itself: a flick every so often, onto each cable in reach
    // (the slots' lines differ in length, most where the row bends).
    int cursor = kFlickGap;
    while (r.runs < maxRuns) {
        const AutopilotRun::Hit* hit = nullptr;
        for (const AutopilotRun::Hit& h : r.best.hits)
            if (h.frame > settledUpTo) {
                hit = &h;
                break;
            }
        if (hit) {
            // Every flick at the lead that first helps; the best of them is kept.
            const int at = hit->frame;
            bool improved = false;
            for (int lead : kLeads) {
                std::optional<Try> best;
                for (const AutopilotFlick& f : flicksAt(at - lead)) {
                    if (r.runs >= maxRuns) break;
                    Try t = tryFlick(f);
                    if (better(t.run, best ? best->run : r.best)) best = std::move(t);
                }
                if (best) {
                    improved = take(*best);
                    break;
                }
            }
            if (!improved) settledUpTo = at;
            continue;
        }
        if (cursor >= r.best.frames) break;
        for (const AutopilotFlick& f : flicksAt(cursor)) {
            if (r.runs >= maxRuns) break;
            Try t = tryFlick(f);
            if (take(t)) break;
        }
        cursor += kWayStep;
    }
    return r;
}

int runAutopilot(const Options& o, std::ostream& out, std::ostream& err) {
    if (!o.headless) {
        err << "quorvane: --autopilot plays headless: add --headless\n";
        return 2;
    }
    const int stage = o.stage ? *o.stage : 1;
    std::string stagesDir;
    if (const char* env = std::getenv("QV_STAGES_DIR"); env && *env)
        stagesDir = env;
    else
        stagesDir = std::string(QV_DATA_DIR) + "/stages";
    {
        // The stage files are checked once, with the game's own message.
        qv::World probe;
        GameContentOptions content;
        content.stagesDir = stagesDir;
        std::string error;
        if (!registerGameContent(probe, content, error)) {
            err << fmt::format("quorvane: {}\n", error);
            return 2;
        }
    }
    Autopilot pilot(stagesDir, stage, o.seed);
    AutopilotResult r = pilot.search(o.autopilotRuns);
    if (!r.noInput.started) {
        err << fmt::format("quorvane: --autopilot: stage {} did not start\n", stage);
        return 2;
    }
    auto timeText = [](const AutopilotRun& run) {
        return run.cleared ? fmt::format("{:.2f} s", run.clearTime) : std::string("not cleared");
    };
    out << fmt::format("autopilot: stage {} without input {}, {} hits\n", stage,
                       timeText(r.noInput), r.noInput.hits.size());
    out << fmt::format("autopilot: stage {} best {}, {} hits, {} runs searched\n", stage,
                       timeText(r.best), r.best.hits.size(), r.runs);
    out << fmt::format("autopilot: flicks (frame of play:direction) {}\n", planText(r.plan));

    ReplayFile record;
    AutopilotRun again = pilot.play(r.plan, Autopilot::kMaxPlayFrames, &record, o.autopilotWav);
    if (!again.wavError.empty()) {
        err << fmt::format("quorvane: --autopilot-wav {}: {}\n", o.autopilotWav, again.wavError);
        return 2;
    }
    if (again.cleared != r.best.cleared || again.clearTime != r.best.clearTime) {
        err << "quorvane: --autopilot: the best run did not come out the same when played again\n";
        return 1;
    }
    qv::World files;
    qv::DataFolder& folder = files.system<qv::DataFolder>();
    if (!o.dataDir.empty()) folder.setRoot(o.dataDir);
    std::string error;
    const std::string path = fmt::format("replays/autopilot-stage-{}.qvreplay", stage);
    if (record.frames.empty()) {
        err << "quorvane: --autopilot: the best run was not recorded\n";
        return 1;
    }
    if (folder.claim(error) != qv::DataFolder::Claim::Ready ||
        !folder.writeFileAtomic(path, record.serialize(), error)) {
        err << fmt::format("quorvane: --autopilot: replay not written: {}\n", error);
        return 2;
    }
    out << fmt::format("autopilot: replay {}\n", folder.pathOf(path));
    if (!o.autopilotWav.empty()) out << fmt::format("autopilot: sound {}\n", o.autopilotWav);
    return r.best.cleared ? 0 : 1;
}
