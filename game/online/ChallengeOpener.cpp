/*
 * Carries a challenge link from its code to a running race, one asynchronous step after another.
 * update waits for the title and the sign-in, then ask, fetch and race follow, each started by the
 * answer to the one before. step_ leaves WaitForTitle before the first request goes out, so update
 * cannot ask twice. Both ends, race and fail, destroy the holder object that open made, and the
 * callbacks check their Ref because the opener may be gone by then.
 */
#include "game/online/ChallengeOpener.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/ui/UiNavigation.h"
#include "game/flow/TimeFormat.h"
#include "game/online/ChallengeCode.h"
#include "game/online/OnlineNotice.h"
#include "game/online/OnlineService.h"
#include "game/race/RaceChoice.h"
#include "game/ui/UIManager.h"

void ChallengeOpener::open(qv::World& world, const std::string& code) {
    qv::GameObject& holder = world.createObject("Challenge Opener");
    holder.addComponent<ChallengeOpener>().code = code;
}

// The clock starts only once the title is fully up, so time spent before that does not count
// towards kWaitSeconds. Being signed in is looked at first, so a sign-in on the last frame still
// wins over giving up.
void ChallengeOpener::update() {
    if (step_ != Step::WaitForTitle) return;
    UIManager* ui = UIManager::instance.get();
    qv::UiNavigation* nav = ui ? ui->controller.get() : nullptr;
    if (!nav || nav->current() != "Title" || !nav->currentIsUp()) return;
    OnlineService* online = OnlineService::find(world());
    if (online && online->signedIn()) {
        ask();
        return;
    }
    waited_ += world().time().unscaledDeltaTime;
    if (waited_ < kWaitSeconds) return;
    fail(online ? "Challenge: not signed in with the world, try again later"
                : "Challenge links need the race server",
         online ? "not signed in with the race server" : "no race server (--server URL)");
}

void ChallengeOpener::ask() {
    std::optional<std::string> known = ChallengeCode::normalised(code);
    if (!known) {
        fail("No such challenge", "not a challenge code");
        return;
    }
    // From here on the log, the request and the chosen rival use the capital form.
    code = *known;
    step_ = Step::Asking;
    world().log().infof("challenge {}: asking the race server", code);
    qv::Ref<ChallengeOpener> self(this);
    OnlineService::find(world())->challenge(
        code, qv::Ref<qv::Object>(this),
        [self](const WorldReplies::Outcome& outcome, const WorldReplies::Challenge& c) {
            if (!self) return;
            if (!outcome.ok) {
                self->fail(outcome.status == 404 ? "No such challenge" : outcome.message,
                           outcome.message);
                return;
            }
            // The stage becomes an index and a button number in race, so its range is checked
            // before the ghost is fetched.
            if (c.stage < 1 || c.stage > UIManager::kSelectableStages || c.run <= 0) {
                self->fail("Challenge for a stage this game does not have",
                           "the challenge names stage " + std::to_string(c.stage));
                return;
            }
            self->fetch(c.run, c.stage, c.name);
        });
}

void ChallengeOpener::fetch(int run, int stage, const std::string& name) {
    step_ = Step::Fetching;
    qv::Ref<ChallengeOpener> self(this);
    OnlineService* online = OnlineService::find(world());
    if (!online) {
        fail("Challenge links need the race server", "the race server is gone");
        return;
    }
    online->ghost(
        run, qv::Ref<qv::Object>(this),
        [self, run, stage, name](const WorldReplies::Outcome& outcome, const std::string& bytes) {
            if (!self) return;
            if (!outcome.ok) {
                self->fail("Challenge: the run could not be fetched",
                           "ghost of run " + std::to_string(run) + ": " + outcome.message);
                return;
            }
            self->race(bytes, run, stage, name);
        });
}

void ChallengeOpener::race(const std::string& bytes, int run, int stage, const std::string& name) {
    std::string error;
    RaceChoice& choice = RaceChoice::of(world());
    // The ghost's stage is counted from 0 here and the button's from 1: a challenge on stage 3
    // passes 2 to chooseRival and 3 to PushStageButton.
    if (!choice.chooseRival(bytes, stage - 1, name, run, code, error)) {
        fail("Challenge: the run could not be read",
             "ghost of run " + std::to_string(run) + " refused: " + error);
        return;
    }
    step_ = Step::Done;
    const RivalGhost& rival = *choice.rival();
    world().log().infof("challenge {}: racing {}'s {} on stage {}", code, rival.name,
                        formatTime(rival.run.clearTime), stage);
    // Pressed only after the rival is chosen, so that the stage starts with the race already set
    // up.
    if (UIManager* ui = UIManager::instance.get()) ui->PushStageButton(stage);
    gameObject().destroy();
}

void ChallengeOpener::fail(const std::string& shown, const std::string& logged) {
    step_ = Step::Done;
    world().log().warningf("challenge {}: {}", code, logged);
    OnlineNotice::show(world(), shown);
    gameObject().destroy();
}
