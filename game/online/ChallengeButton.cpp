/*
 * Turns a press into a shared link through a small state machine. A press takes the run of the
 * stage's last answered clear from OnlineService, else looks for the player's entry on the world
 * list, else waits in update until the clear is answered; whichever step finds a run hands it to
 * make. Asking and WaitingForRun block further presses, while Idle and Done accept one. The
 * answers come in callbacks that hold a Ref to the component and give up when it is gone.
 */
#include "game/online/ChallengeButton.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/platform/BrowserPage.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiText.h"
#include "game/flow/MainCtrl.h"
#include "game/online/OnlineService.h"

void ChallengeButton::start() {
    qv::Ref<ChallengeButton> self(this);
    if (qv::UiButton* b = button.get())
        b->addListener([self] {
            if (self) self->press();
        });
}

// Each showing starts afresh: the message of the last one is cleared, which hides its plate too.
void ChallengeButton::onEnable() {
    step_ = Step::Idle;
    say("");
}

// Wraps the index by the number of stages and counts from 1: with 10 stages, index 3 gives 4 and
// index 10 gives 10 % 10 + 1 = 1. An empty stage list counts as one stage, so the modulo has no
// zero divisor.
int ChallengeButton::stageNumber() {
    const MainCtrl* main = MainCtrl::Instance(world());
    int stages = main && !main->stages.empty() ? static_cast<int>(main->stages.size()) : 1;
    return main ? main->stageIndex % stages + 1 : 1;
}

void ChallengeButton::press() {
    OnlineService* online = OnlineService::find(world());
    if (!online || step_ == Step::Asking || step_ == Step::WaitingForRun) return;
    stage_ = stageNumber();
    if (auto result = online->lastResult(stage_)) {
        make(result->run);
        return;
    }
    fromBest();
}

// No clear of this stage answered yet: the player's best on the world list,
// else the clear that may still be on its way.
void ChallengeButton::fromBest() {
    OnlineService* online = OnlineService::find(world());
    step_ = Step::Asking;
    say("Asking the world\xE2\x80\xA6");
    qv::Ref<ChallengeButton> self(this);
    // Copied, because stage_ may belong to a later press by the time the answer comes.
    int k = stage_;
    online->around(
        k, qv::Ref<qv::Object>(this),
        [self, k](const WorldReplies::Outcome& outcome, const WorldReplies::Board& board) {
            if (!self) return;
            OnlineService* now = OnlineService::find(self->world());
            std::optional<int> me = now ? now->playerId() : std::nullopt;
            if (outcome.ok && board.stage == k && me)
                for (const WorldReplies::Entry& e : board.runs)
                    if (e.player == *me) {
                        self->make(e.run);
                        return;
                    }
            // A 404 is taken as no run listed yet and leads to the wait below, as does a list
            // without the player. Another failure ends the press with its message.
            if (!outcome.ok && outcome.status != 404) {
                self->step_ = Step::Idle;
                self->say(outcome.message);
                return;
            }
            self->step_ = Step::WaitingForRun;
            self->waited_ = 0.0f;
            self->say("Sending your run first\xE2\x80\xA6");
        });
}

void ChallengeButton::update() {
    if (step_ != Step::WaitingForRun) return;
    OnlineService* online = OnlineService::find(world());
    if (!online) return;
    if (auto result = online->lastResult(stage_)) {
        make(result->run);
        return;
    }
    // Unscaled time, so the wait does not depend on the speed of game time.
    waited_ += world().time().unscaledDeltaTime;
    if (waited_ >= kWaitSeconds) {
        step_ = Step::Idle;
        say("Your run is not on the world list yet");
    }
}

void ChallengeButton::make(int run) {
    OnlineService* online = OnlineService::find(world());
    if (!online) return;
    step_ = Step::Asking;
    say("Making the link\xE2\x80\xA6");
    qv::Ref<ChallengeButton> self(this);
    online->makeChallenge(
        run, qv::Ref<qv::Object>(this),
        [self](const WorldReplies::Outcome& outcome, const WorldReplies::ChallengeMade& made) {
            if (!self) return;
            self->step_ = Step::Done;
            if (!outcome.ok) {
                self->step_ = Step::Idle;
                self->world().log().warningf("challenge not made: {}", outcome.message);
                self->say(outcome.message);
                return;
            }
            self->world().log().infof("challenge link: {}", made.url);
            switch (qv::BrowserPage::shareLink("Race me in Quorvane", made.url)) {
            case qv::BrowserPage::Shared::Sheet:
                self->say("Link shared: " + made.code);
                break;
            case qv::BrowserPage::Shared::Clipboard:
                self->say("Link copied: " + made.code);
                break;
            case qv::BrowserPage::Shared::Printed:
            case qv::BrowserPage::Shared::None:
                self->say("Challenge code: " + made.code);
                break;
            }
        });
}

void ChallengeButton::say(const std::string& text) {
    qv::UiText* t = line.get();
    if (!t) return;
    t->text = text;
    // The plate goes with its text.
    if (qv::Transform* plate = t->gameObject().transform().parent())
        plate->gameObject().setActive(!text.empty());
}
