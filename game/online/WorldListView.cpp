/*
 * Shows a stage's world list and starts races against the runs in it. Choosing a stage leads to
 * fetch(), which sends two separate requests, one for the top runs and one for the player's
 * surroundings; each answer is stored and fill() redraws from whatever has come so far. A
 * generation number ties the list answers to the fetch that asked for them. Pressing a row looks
 * up the entry last drawn there, fetches its ghost and hands it to the race choice. Each frame
 * update() also keeps the name and the page's text field in step.
 */
#include "game/online/WorldListView.h"

#include "engine/core/GameObject.h"
#include "engine/core/World.h"
#include "engine/input/Input.h"
#include "engine/platform/BrowserPage.h"
#include "engine/ui/UiButton.h"
#include "engine/ui/UiImage.h"
#include "engine/ui/UiSystem.h"
#include "engine/ui/UiText.h"
#include "game/flow/MainCtrl.h"
#include "game/flow/TimeFormat.h"
#include "game/online/OnlineService.h"
#include "game/race/RaceChoice.h"
#include "game/ui/UIManager.h"

#include <cmath>
#include <fmt/format.h>

namespace {

// The same limit as PlayerName::kMax; the two must change together, or the field would cut names
// short or let through ones that are too long.
constexpr int kNameLongest = 16;

} // namespace

void WorldListView::start() {
    // The listeners hold a Ref and test it before use, since a press could find the view gone.
    qv::Ref<WorldListView> self(this);
    for (size_t k = 0; k < stageTabs.size(); ++k)
        if (qv::UiButton* b = stageTabs[k].get())
            b->addListener([self, k] {
                if (self) self->showStage(static_cast<int>(k) + 1);
            });
    for (size_t i = 0; i < rows.size(); ++i)
        if (qv::UiButton* b = rows[i].button.get())
            b->addListener([self, i] {
                if (self) self->race(static_cast<int>(i));
            });
}

void WorldListView::onEnable() {
    MainCtrl* main = MainCtrl::Instance(world());
    int stages = main && !main->stages.empty() ? static_cast<int>(main->stages.size()) : 1;
    // stageIndex counts from 0 and may run past the list: with 3 stages, index 5 opens stage 3.
    stage = main ? main->stageIndex % stages + 1 : 1;
    racing_ = false;
    // Forgotten so that update() writes the name into its text again.
    shownName_.clear();
    showStage(stage);
}

void WorldListView::onDisable() {
    // Makes list answers still under way stale, so that they do not draw into a closed view.
    ++generation_;
    // With the old key gone, placeNameField() shows the page's field again when the view comes
    // back, even at the same place.
    fieldShown_.clear();
    qv::BrowserPage::hideTextField();
}

// Tabs count from 0 and stages from 1, so stage 2 colours tab 1. Choosing the stage already shown
// fetches it again.
void WorldListView::showStage(int k) {
    stage = k;
    for (size_t i = 0; i < stageTabs.size(); ++i)
        if (qv::UiButton* b = stageTabs[i].get())
            if (auto* img = b->gameObject().getComponent<qv::UiImage>())
                img->color = static_cast<int>(i) + 1 == k ? chosenTabColor : tabColor;
    fetch();
}

// Clears the old list before asking, so that rows of one stage never stand under the tab of
// another. Both callbacks compare the generation they were asked in with the current one: if stage
// 1 was asked as 4 and stage 2 as 5, a late answer for 4 is dropped.
void WorldListView::fetch() {
    ++generation_;
    top_.reset();
    around_.reset();
    failed_.clear();
    // Blank entries make race() ignore a press on a row that has not been filled yet.
    shown_.assign(rows.size(), WorldReplies::Entry{});
    for (Row& r : rows)
        if (r.object) r.object->setActive(false);
    OnlineService* online = OnlineService::find(world());
    if (!online) {
        say("No race server");
        return;
    }
    say("checking\xE2\x80\xA6");
    waiting_ = 2;
    int asked = generation_;
    int k = stage;
    qv::Ref<WorldListView> self(this);
    online->top(
        k, kTopRows, qv::Ref<qv::Object>(this),
        [self, asked, k](const WorldReplies::Outcome& outcome, const WorldReplies::Board& board) {
            if (!self || self->generation_ != asked) return;
            // A good answer about another stage counts as a failure, since its runs would be shown
            // under the wrong tab.
            if (outcome.ok && board.stage == k) {
                self->top_ = board;
                self->logList(board);
            } else {
                self->failed_ = outcome.ok ? "bad answer from the server" : outcome.message;
                self->world().log().warningf("world list of stage {}: {}", k,
                                             outcome.detail.empty() ? self->failed_
                                                                    : outcome.detail);
            }
            self->tookAnswer();
        });
    // A failure here other than 404 leaves around_ unset and is not reported: the top list is
    // still useful without the player's own place.
    online->around(
        k, qv::Ref<qv::Object>(this),
        [self, asked, k](const WorldReplies::Outcome& outcome, const WorldReplies::Board& board) {
            if (!self || self->generation_ != asked) return;
            // 404: no run of the player's there yet; an empty place.
            if (outcome.ok && board.stage == k)
                self->around_ = board;
            else if (outcome.status == 404)
                self->around_ = WorldReplies::Board{k, {}};
            self->tookAnswer();
        });
}

void WorldListView::logList(const WorldReplies::Board& board) {
    std::string shown;
    for (const WorldReplies::Entry& e : board.runs)
        shown += fmt::format("{}#{} {} {}", shown.empty() ? "" : ", ", e.rank,
                             RaceChoice::shownName(e.name), formatTime(static_cast<float>(e.time)));
    world().log().infof("world list of stage {}: {}", board.stage,
                        shown.empty() ? std::string("(nobody yet)") : shown);
}

// Runs after either answer, in whichever order they come; fill() copes with one of the two still
// lacking.
void WorldListView::tookAnswer() {
    --waiting_;
    fill();
}

void WorldListView::fill() {
    OnlineService* online = OnlineService::find(world());
    if (!online) return;
    // Without the top list nothing is drawn, even if the player's own place has come. The status
    // line stays at "checking" until there is a failure to tell.
    if (!top_) {
        if (!failed_.empty()) say(failed_);
        return;
    }
    std::optional<int> me = online->playerId();
    bool ownShown = false;
    int i = 0;
    for (const WorldReplies::Entry& e : top_->runs) {
        if (i >= kTopRows) break;
        bool own = me && e.player == *me;
        ownShown = ownShown || own;
        showRow(i++, e, own);
    }
    // Points into around_, which must not be changed before the last use below.
    const WorldReplies::Entry* mine = nullptr;
    if (around_ && me)
        for (const WorldReplies::Entry& e : around_->runs)
            if (e.player == *me) mine = &e;
    // A player at rank 57 gets the row under the top ten; one at rank 4 is already among them and
    // is only coloured, so that no run stands there twice.
    if (mine && !ownShown && kTopRows < static_cast<int>(rows.size()))
        showRow(kTopRows, *mine, true);
    // While a ghost is being fetched the status line belongs to race(), and a late list answer
    // must not overwrite it.
    if (racing_) return;
    if (top_->runs.empty())
        say(fmt::format("Nobody has cleared stage {} yet", stage));
    else if (around_ && !mine)
        say(fmt::format("Clear stage {} to get your place", stage));
    else if (mine && ownShown)
        say(fmt::format("Your place: #{}", mine->rank));
    else
        say("");
}

void WorldListView::showRow(int i, const WorldReplies::Entry& entry, bool own) {
    if (i < 0 || i >= static_cast<int>(rows.size())) return;
    Row& r = rows[static_cast<size_t>(i)];
    // Kept by row, so that a press races the very run the player sees there.
    shown_[static_cast<size_t>(i)] = entry;
    if (r.rank) r.rank->text = fmt::format("#{}", entry.rank);
    if (r.name) r.name->text = RaceChoice::shownName(entry.name);
    if (r.time) r.time->text = formatTime(static_cast<float>(entry.time));
    if (r.image) r.image->color = own ? ownColor : rowColor;
    if (r.object) r.object->setActive(true);
}

// Rank 0 marks an empty row, and racing_ holds off a second press until the first ghost has come
// or failed.
void WorldListView::race(int i) {
    if (i < 0 || i >= static_cast<int>(shown_.size()) || racing_) return;
    // A copy, because a new fetch may overwrite shown_ while the ghost is on its way.
    const WorldReplies::Entry entry = shown_[static_cast<size_t>(i)];
    OnlineService* online = OnlineService::find(world());
    if (entry.rank <= 0 || !online) return;
    racing_ = true;
    std::string name = RaceChoice::shownName(entry.name);
    say(fmt::format("Fetching {}'s run\xE2\x80\xA6", name));
    // Held for the callback: the player may choose another tab meanwhile, but the run still
    // belongs to this stage.
    int k = stage;
    qv::Ref<WorldListView> self(this);
    online->ghost(
        entry.run, qv::Ref<qv::Object>(this),
        [self, entry, k](const WorldReplies::Outcome& outcome, const std::string& bytes) {
            if (!self) return;
            // Cleared before the checks, so that after a failure in any of them a row can be
            // pressed again.
            self->racing_ = false;
            if (!outcome.ok) {
                self->world().log().warningf("world ghost of run {}: {}", entry.run,
                                             outcome.message);
                self->say("That run could not be fetched: " + outcome.message);
                return;
            }
            std::string error;
            RaceChoice& choice = RaceChoice::of(self->world());
            // The choice counts stages from 0, the stage button below from 1: stage 3 is passed as
            // 2 here and as 3 there. The button is pushed only once the rival is accepted.
            if (!choice.chooseRival(bytes, k - 1, entry.name, entry.run, "", error)) {
                self->world().log().warningf("world ghost of run {} refused: {}", entry.run, error);
                self->say("That run could not be read");
                return;
            }
            self->world().log().infof("world: racing {}'s {} on stage {}", choice.rival()->name,
                                      formatTime(choice.rival()->run.clearTime), k);
            if (UIManager* ui = UIManager::instance.get()) ui->PushStageButton(k);
        });
}

void WorldListView::say(const std::string& text) {
    qv::UiText* t = status.get();
    if (!t) return;
    t->text = text;
    // The plate goes with its text.
    if (qv::Transform* plate = t->gameObject().transform().parent())
        plate->gameObject().setActive(!text.empty());
}

void WorldListView::update() {
    OnlineService* online = OnlineService::find(world());
    if (!online) return;
    const std::string& name = online->playerName();
    if (name != shownName_) {
        shownName_ = name;
        if (qv::UiText* t = nameText.get()) t->text = name;
    }
    // Comes after the name was taken over above, since the field is shown with shownName_.
    placeNameField();
    if (std::optional<std::string> entered = qv::BrowserPage::takeEnteredText()) {
        std::string wanted = *entered;
        world().log().info("name: asking the race server for the new name");
        qv::Ref<WorldListView> self(this);
        online->rename(
            wanted, qv::Ref<qv::Object>(this), [self](const WorldReplies::Outcome& outcome) {
                if (!self) return;
                if (outcome.ok) {
                    self->say("Your name is changed");
                    self->world().log().info("name changed");
                } else {
                    self->say(outcome.message);
                    self->world().log().warningf("name not changed: {}", outcome.message);
                    self->shownName_.clear(); // the field shows the old name again
                }
                self->fill();
            });
    }
}

void WorldListView::placeNameField() {
    qv::GameObject* box = nameBox.get();
    if (!box) return;
    qv::Rect r = world().system<qv::UiSystem>().screenRect(*box);
    float w = static_cast<float>(world().input().screenWidth());
    float h = static_cast<float>(world().input().screenHeight());
    // Before the screen or the box has a size there is nothing to place, and the divisions below
    // need w and h above zero.
    if (w <= 0 || h <= 0 || r.width <= 0) return;
    std::string key = fmt::format("{} {} {} {} {}", r.x, r.y, r.width, r.height, shownName_);
    // The page is called only when the place or the name has changed, not in every frame.
    if (key == fieldShown_) return;
    fieldShown_ = key;
    // The page takes fractions of the screen, measured from the top, while the rect's y runs
    // upward: on a screen 1000 high, a box whose upper edge is at 900 gets (1000 - 900) / 1000 =
    // 0.1.
    qv::BrowserPage::showTextField(r.x / w, (h - r.yMax()) / h, r.width / w, r.height / h,
                                   shownName_, kNameLongest);
}
