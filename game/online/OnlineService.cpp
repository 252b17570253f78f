/*
 * Keeps the player signed in with the race server and moves runs, events and the views' questions
 * to and from it. use or a successful probe makes the service active; start then reads the stored
 * identity or signs up, and whatever needs a player waits in waitingForPlayer_ until that is
 * settled. tick drives the rest each frame: it delivers postponed answers, retries the sign-up,
 * and sends runs and events when their back-offs allow. Runs go one at a time, and so do event
 * batches. A 401 on a run, a rename or events drops the identity and signs up again, while unsent
 * work stays queued.
 */
#include "game/online/OnlineService.h"

#include "engine/core/World.h"
#include "engine/data/JsonValue.h"
#include "engine/net/HttpClient.h"
#include "engine/net/HttpUrl.h"
#include "engine/store/DataFolder.h"
#include "game/online/EventBatches.h"
#include "game/online/PlayerName.h"
#include "game/online/RunOutbox.h"
#include "game/race/RunRecorder.h"
#include "game/services/analytics/AppEventsService.h"
#include "game/services/analytics/EventFile.h"

#include <chrono>
#include <fmt/format.h>

namespace {

// A steady clock, so setting the system time neither shortens nor lengthens a back-off. It is good
// for differences only; the outbox gets the calendar time from msSince1970.
double wallSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

std::int64_t msSince1970() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(
               std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// Builds an outcome for a request that was turned down before being sent, with the same text for
// the player and for the log.
WorldReplies::Outcome refusedHere(std::string message) {
    WorldReplies::Outcome o;
    o.message = std::move(message);
    o.detail = o.message;
    return o;
}

// An owner given as null stays "alive": the caller wants the answer whatever.
bool ownerGone(const qv::Ref<qv::Object>& owner, bool hadOwner) {
    // A Ref whose object has gone looks the same as one that was never set, so callers note at the
    // time of the call whether there was an owner.
    return hadOwner && !owner;
}

// A list's answer read for its caller, unless the caller's owner is gone.
std::function<void(const qv::HttpAnswer&)>
boardReader(const qv::Ref<qv::Object>& owner, bool hadOwner,
            const OnlineService::Answer<WorldReplies::Board>& done) {
    return [owner, hadOwner, done](const qv::HttpAnswer& a) {
        if (ownerGone(owner, hadOwner)) return;
        WorldReplies::Board b;
        WorldReplies::Outcome o = WorldReplies::board(a, b);
        done(o, b);
    };
}

} // namespace

OnlineService::OnlineService(qv::World& world)
    : world_(&world), http_(&world.system<qv::HttpClient>()), clock_(wallSeconds) {}

// Gives null while the service exists but is not active, so the game behaves as offline until use
// has run, also during a probe.
OnlineService* OnlineService::find(qv::World& world) {
    OnlineService* s = world.findSystem<OnlineService>();
    return s && s->active_ ? s : nullptr;
}

std::optional<int> OnlineService::playerId() const {
    if (!identity_) return std::nullopt;
    return identity_->id;
}

std::string OnlineService::playerName() const {
    return identity_ ? identity_->name : std::string();
}

// ---------------------------------------------------------------- start-up

void OnlineService::use(const std::string& server, const std::string& wantedName) {
    server_ = server;
    wantedName_ = wantedName;
    active_ = true;
    qv::HttpUrl url;
    std::string error;
    if (qv::HttpUrl::parse(server_, url, error) && url.scheme == "http" && !url.loopback())
        world_->log().warningf("online: {} is not reached over HTTPS: the player's token "
                               "crosses the network where others may read it",
                               server_);
    world_->log().infof("online: race server {}", server_);
    start();
}

// Asks the origin for its health and calls use only when a race server answers. The service stays
// inactive until then, and an empty origin is not asked at all.
void OnlineService::probe(const std::string& origin, const std::string& wantedName) {
    if (origin.empty()) return;
    probing_ = true;
    wantedName_ = wantedName;
    qv::HttpRequest r;
    r.url = origin + "/healthz";
    r.timeoutSeconds = kHealthSeconds;
    send(r, [this, origin](const qv::HttpAnswer& a) {
        probing_ = false;
        if (WorldReplies::raceServerHealth(a)) {
            use(origin, wantedName_);
            return;
        }
        // A plain web server (no race server): the game is what it is offline,
        // without a line in the log.
    });
}

// The identity is looked up by server, so server_ must be set before this runs. Only the Found
// case sends runs at once; the other two reach sendRuns through signedUp.
void OnlineService::start() {
    qv::DataFolder& folder = world_->system<qv::DataFolder>();
    PlayerIdentity found;
    std::string error;
    switch (PlayerIdentity::read(folder, server_, found, error)) {
    case PlayerIdentity::Read::Found:
        identity_ = found;
        world_->log().infof("online: signed in as {} (player {})", found.name, found.id);
        applyWantedName();
        sendRuns();
        // Due at once: the next tick sends the events left from before.
        eventsDue_ = 0;
        break;
    case PlayerIdentity::Read::Damaged: {
        std::string aside, why;
        const std::string p = PlayerIdentity::path(server_);
        // Moved away before signing up, because the new player is written for the same server.
        if (folder.moveAside(p, aside, why))
            world_->log().warningf("online: {}; kept as {}, a new player is made", error,
                                   folder.pathOf(aside));
        else
            world_->log().warningf("online: {} ({}); a new player is made for this run only", error,
                                   why);
        signUp();
        break;
    }
    case PlayerIdentity::Read::Missing:
        signUp();
        break;
    }
}

// Does nothing while a sign-up is under way or a player is known. tick and whenSignedIn both rely
// on this to end up with one player rather than several.
void OnlineService::signUp() {
    if (signingUp_ || identity_) return;
    signingUp_ = true;
    send(request("POST", "/v1/players"), [this](const qv::HttpAnswer& a) { signedUp(a); });
}

// Settles a sign-up for everybody waiting on it. A failure starts the back-off and passes the
// outcome to the waiting calls; a success stores the player, lets those calls go on and then sends
// what was kept.
void OnlineService::signedUp(const qv::HttpAnswer& a) {
    signingUp_ = false;
    WorldReplies::Player p;
    Outcome o = WorldReplies::player(a, true, p);
    if (!o.ok) {
        double wait = signUpRetry_.failed(now(), o.retryAfterSeconds);
        world_->log().warningf("online: no player made ({}); trying again in {:.0f} s", o.detail,
                               wait);
        // Remembered so that expectBest can say offline at once, until a sign-up succeeds.
        signUpFailure_ = o;
        runsKept_ = runsKept_ || runsWaiting() > 0;
        for (auto& [stage, line] : lines_)
            if (line == Line::Checking) line = Line::Offline;
        // The list is emptied before its entries run: a callback may call whenSignedIn again, and
        // that must not change the list being walked.
        auto waiting = std::move(waitingForPlayer_);
        waitingForPlayer_.clear();
        // The pointer is good only during the call, so a callback that answers later has to copy
        // the outcome.
        for (auto& w : waiting)
            w(&o);
        return;
    }
    signUpRetry_.succeeded();
    signUpFailure_.reset();
    PlayerIdentity id;
    id.server = server_;
    id.id = p.id;
    id.name = p.name;
    id.token = p.token;
    std::string error;
    qv::DataFolder& folder = world_->system<qv::DataFolder>();
    // With saving off the player lives in memory only, and the next start of the game signs up
    // anew.
    if (!folder.savingOff() && !id.write(folder, error))
        world_->log().warningf("online: the player is not kept: {}", error);
    // Set before the waiting calls run, since they build their requests from its id and token.
    identity_ = id;
    world_->log().infof("online: new player {} (player {})", id.name, id.id);
    auto waiting = std::move(waitingForPlayer_);
    waitingForPlayer_.clear();
    for (auto& w : waiting)
        w(nullptr);
    applyWantedName();
    sendRuns();
    eventsDue_ = 0;
}

// Puts the stored identity aside and signs up again. The reset must come first, because signUp
// returns at once while an identity is set. Runs and events are not touched here, so they go out
// later under the new player.
void OnlineService::forgetPlayer(const std::string& why) {
    if (!identity_) return;
    world_->log().warningf("online: the server no longer knows player {} ({}); a new one is made",
                           identity_->id, why);
    qv::DataFolder& folder = world_->system<qv::DataFolder>();
    std::string aside, error;
    if (folder.exists(PlayerIdentity::path(server_)))
        folder.moveAside(PlayerIdentity::path(server_), aside, error);
    identity_.reset();
    signUp();
}

// Asks for the wanted name only when it differs from the player's, so a start with the same name
// sends nothing. No owner is given: the answer is logged in any case.
void OnlineService::applyWantedName() {
    if (wantedName_.empty() || !identity_ || identity_->name == wantedName_) return;
    rename(wantedName_, nullptr, [this](const Outcome& o) {
        if (!o.ok) world_->log().warningf("online: the name was not taken: {}", o.message);
    });
}

// ---------------------------------------------------------------- plumbing

qv::HttpRequest OnlineService::request(const std::string& method, const std::string& path) const {
    qv::HttpRequest r;
    r.method = method;
    r.url = server_ + path;
    r.timeoutSeconds = callSeconds_;
    r.headers.emplace_back("Accept", "application/json");
    return r;
}

qv::HttpRequest OnlineService::signedRequest(const std::string& method, const std::string& path,
                                             const char* contentType, std::string body) const {
    qv::HttpRequest r = request(method, path);
    // The token is read when the request is built, so a request made after a new sign-up carries
    // the new one.
    if (identity_) r.headers.emplace_back("Authorization", "Bearer " + identity_->token);
    r.contentType = contentType;
    r.body = std::move(body);
    return r;
}

void OnlineService::send(qv::HttpRequest r, std::function<void(const qv::HttpAnswer&)> handler) {
    http_->send(std::move(r), std::move(handler));
}

// Runs `then` with null once there is a player, or with the outcome when the sign-up fails. With a
// player at hand it runs inside this very call; otherwise it is queued first and the sign-up
// started after.
void OnlineService::whenSignedIn(std::function<void(const Outcome*)> then) {
    if (identity_) {
        then(nullptr);
        return;
    }
    waitingForPlayer_.push_back(std::move(then));
    // A sign-in that failed before is tried again now: someone wants it.
    if (!signingUp_) {
        // Ends the back-off, so a player who opens a list does not sit out the wait of an earlier
        // failure.
        signUpRetry_.hurry();
        signUp();
    }
}

void OnlineService::frameStep(float) {
    tick();
}

void OnlineService::tick() {
    // Taken out before running, so an answer that postpones another one leaves it for the next
    // tick. These run even when the service is not active.
    auto due = std::move(later_);
    later_.clear();
    for (auto& fn : due)
        fn();
    if (!active_) return;
    // The page is back online: whatever waits goes now.
    const int seen = qv::HttpClient::pageOnlineCount();
    // The count is compared with the one seen last, so each return of the connection cuts the
    // waits short once and not on every frame.
    if (seen != pageOnlineSeen_) {
        pageOnlineSeen_ = seen;
        signUpRetry_.hurry();
        runRetry_.hurry();
        eventsRetry_.hurry();
        eventsDue_ = 0;
    }
    const double t = now();
    // Without a player neither runs nor events can be signed, so a tick does nothing more than try
    // the sign-up.
    if (!identity_) {
        if (!signingUp_ && !signUpRetry_.waiting(t)) signUp();
        return;
    }
    // runsToSend_ spares the outbox a directory listing on each frame; it goes off in sendRuns
    // when nothing is left and on again in queueRun.
    if (!runSending_ && runsToSend_ && !runRetry_.waiting(t)) sendRuns();
    if (!eventsSending_ && !eventsRetry_.waiting(t) && t >= eventsDue_) sendEvents();
}

// ---------------------------------------------------------------- calls for the views

void OnlineService::top(int stage, int limit, Owner owner, Answer<WorldReplies::Board> done) {
    const bool hadOwner = static_cast<bool>(owner);
    if (stage < 1 || stage > 999 || limit < 1 || limit > 100) {
        later([done, owner, hadOwner] {
            if (!ownerGone(owner, hadOwner))
                done(refusedHere("no such stage or list length"), WorldReplies::Board{});
        });
        return;
    }
    send(request("GET", fmt::format("/v1/stages/{}/top?limit={}", stage, limit)),
         boardReader(owner, hadOwner, done));
}

// The player's id is part of the path, so the request can only be built once signed in.
void OnlineService::around(int stage, Owner owner, Answer<WorldReplies::Board> done) {
    const bool hadOwner = static_cast<bool>(owner);
    whenSignedIn([this, stage, owner, hadOwner, done](const Outcome* failed) {
        if (failed || stage < 1 || stage > 999) {
            // Copied because `failed` does not outlive this callback, while the answer is given
            // later.
            Outcome o = failed ? *failed : refusedHere("no such stage");
            later([=] {
                if (!ownerGone(owner, hadOwner)) done(o, WorldReplies::Board{});
            });
            return;
        }
        send(request("GET", fmt::format("/v1/stages/{}/around/{}", stage, identity_->id)),
             boardReader(owner, hadOwner, done));
    });
}

void OnlineService::ghost(int run, Owner owner, Answer<std::string> done) {
    const bool hadOwner = static_cast<bool>(owner);
    if (run < 1) {
        later([=] {
            if (!ownerGone(owner, hadOwner)) done(refusedHere("no such run"), std::string());
        });
        return;
    }
    qv::HttpRequest r = request("GET", fmt::format("/v1/runs/{}/ghost", run));
    // Drops the JSON Accept that request has put in; a ghost is a file of bytes.
    r.headers.clear();
    r.headers.emplace_back("Accept", "application/octet-stream");
    send(r, [done, owner, hadOwner](const qv::HttpAnswer& a) {
        if (ownerGone(owner, hadOwner)) return;
        Outcome o = WorldReplies::status(a);
        // Compares the beginning only, so a type followed by parameters passes too. An answer of
        // another type, such as a web page sent with status 200, is turned into a failure before
        // its body can be taken for a ghost.
        if (o.ok && a.contentType.rfind("application/octet-stream", 0) != 0) {
            o.ok = false;
            o.message = "bad answer from the server";
            o.detail = fmt::format("the ghost came as '{}', not as a file", a.contentType);
        }
        done(o, o.ok ? a.body : std::string());
    });
}

// Waits for a player, since a challenge is made under the player's name by a signed request. The
// server's address goes to the reader along with the answer.
void OnlineService::makeChallenge(int run, Owner owner, Answer<WorldReplies::ChallengeMade> done) {
    const bool hadOwner = static_cast<bool>(owner);
    whenSignedIn([this, run, owner, hadOwner, done](const Outcome* failed) {
        if (failed || run < 1) {
            Outcome o = failed ? *failed : refusedHere("no such run");
            later([=] {
                if (!ownerGone(owner, hadOwner)) done(o, WorldReplies::ChallengeMade{});
            });
            return;
        }
        qv::HttpRequest r = signedRequest("POST", "/v1/challenges", "application/json",
                                          fmt::format("{{\"run\":{}}}", run));
        send(r, [this, done, owner, hadOwner](const qv::HttpAnswer& a) {
            if (ownerGone(owner, hadOwner)) return;
            WorldReplies::ChallengeMade c;
            Outcome o = WorldReplies::challengeMade(a, server_, c);
            done(o, c);
        });
    });
}

void OnlineService::challenge(const std::string& code, Owner owner,
                              Answer<WorldReplies::Challenge> done) {
    const bool hadOwner = static_cast<bool>(owner);
    std::string checked;
    if (!WorldReplies::challengeCode(code, checked)) {
        world_->log().warning("online: a challenge code is 6 letters and digits; this one is not");
        later([=] {
            if (ownerGone(owner, hadOwner)) return;
            Outcome o = refusedHere("no such challenge");
            // Given the status of an unknown code, so a caller such as ChallengeOpener treats a
            // malformed code and an unknown one alike.
            o.status = 404;
            done(o, WorldReplies::Challenge{});
        });
        return;
    }
    send(request("GET", "/v1/challenges/" + checked),
         [done, owner, hadOwner](const qv::HttpAnswer& a) {
             if (ownerGone(owner, hadOwner)) return;
             WorldReplies::Challenge c;
             Outcome o = WorldReplies::challenge(a, c);
             done(o, c);
         });
}

// The name is checked before signing in, so an invalid one costs no request. On success both the
// identity in memory and its file take the name as the server returned it.
void OnlineService::rename(const std::string& name, Owner owner,
                           std::function<void(const Outcome&)> done) {
    const bool hadOwner = static_cast<bool>(owner);
    std::string error;
    if (!PlayerName::valid(name, error)) {
        later([=] {
            if (!ownerGone(owner, hadOwner)) done(refusedHere(error));
        });
        return;
    }
    whenSignedIn([this, name, owner, hadOwner, done](const Outcome* failed) {
        if (failed) {
            Outcome o = *failed;
            later([=] {
                if (!ownerGone(owner, hadOwner)) done(o);
            });
            return;
        }
        qv::HttpRequest r = signedRequest("PUT", "/v1/players/me/name", "application/json",
                                          "{\"name\":" + EventFile::quote(name) + "}");
        send(r, [this, done, owner, hadOwner](const qv::HttpAnswer& a) {
            WorldReplies::Player p;
            Outcome o = WorldReplies::player(a, false, p);
            // The identity may have been dropped or replaced while the request was under way, so
            // the name is taken only when the ids agree.
            if (o.ok && identity_ && p.id == identity_->id) {
                identity_->name = p.name;
                std::string error;
                qv::DataFolder& folder = world_->system<qv::DataFolder>();
                if (!folder.savingOff() && !identity_->write(folder, error))
                    world_->log().warningf("online: the new name is not kept: {}", error);
                world_->log().infof("online: now called {}", p.name);
            } else if (o.ok) {
                o.ok = false;
                o.message = "bad answer from the server";
                o.detail = "the rename answered for another player";
            }
            // The identity is brought up to date before the owner is looked at: closing the view
            // that asked must not lose the new name or a needed sign-up.
            if (a.status == 401) forgetPlayer("the rename was not signed in");
            if (!ownerGone(owner, hadOwner)) done(o);
        });
    });
}

// ---------------------------------------------------------------- runs

void OnlineService::expectBest(int stage) {
    results_.erase(stage);
    // Known to be offline: the player is told so at once.
    lines_[stage] = runsKept_ || signUpFailure_ ? Line::Offline : Line::Checking;
}

void OnlineService::newBest(int stage) {
    RunRecorder* recorder = world_->findObjectOfType<RunRecorder>();
    // The run is read from the recorder in the scene, so this has to be called while it still
    // holds the cleared run.
    if (!recorder || !recorder->run().cleared) {
        world_->log().warning("online: the new best's run is not at hand; it is not sent");
        return;
    }
    queueRun(stage, recorder->run().serialize());
}

// Puts the run in the outbox, or in memory when saving is off or the write fails, and tries to
// send it. An empty name marks a run in memory from here on, in nextRun, runAnswered and runDone.
// Without a player it stays queued, and signedUp sends it.
void OnlineService::queueRun(int stage, const std::string& bytes) {
    if (bytes.size() > RunOutbox::kMaxRunBytes) {
        world_->log().warningf("online: the run has {} bytes, more than the server takes; it is "
                               "not sent",
                               bytes.size());
        return;
    }
    qv::DataFolder& folder = world_->system<qv::DataFolder>();
    Run run;
    run.stage = stage;
    std::string error;
    if (folder.savingOff() ||
        !RunOutbox::put(folder, stage, bytes, msSince1970(), run.name, error)) {
        if (!folder.savingOff())
            world_->log().warningf("online: the run is not kept in the outbox ({}); it is "
                                   "sent from memory",
                                   error);
        run.name.clear();
        run.bytes = bytes;
        memoryRuns_.push_back(run);
    } else {
        world_->log().infof("online: run of stage {} in the outbox as {}", stage, run.name);
    }
    expectBest(stage);
    runsToSend_ = true;
    // A new run does not wait for the back-off left by an earlier failure.
    runRetry_.hurry();
    eventsDue_ = 0;
    if (identity_) sendRuns();
}

// Counts the runs in memory and the files in the outbox, less those given up: 3 files, 1 of them
// given up, and 1 run in memory make 3.
std::size_t OnlineService::runsWaiting() const {
    std::vector<std::string> names;
    std::string error;
    const qv::DataFolder& folder = world_->system<qv::DataFolder>();
    RunOutbox::list(folder, names, error);
    std::size_t n = memoryRuns_.size();
    for (const std::string& name : names)
        n += givenUp_.count(name) ? 0 : 1;
    return n;
}

// Picks the first usable file in the order of the outbox list, then the oldest run in memory. It
// takes nothing out of either, so the same run comes back until it is removed, refused or given
// up.
bool OnlineService::nextRun(Run& out) {
    qv::DataFolder& folder = world_->system<qv::DataFolder>();
    std::vector<std::string> names;
    std::string error;
    if (!RunOutbox::list(folder, names, error))
        world_->log().warningf("online: the outbox cannot be read: {}", error);
    for (const std::string& n : names) {
        if (givenUp_.count(n)) continue;
        out = Run{n, RunOutbox::stageOf(n), {}};
        if (RunOutbox::read(folder, n, out.bytes, error)) return true;
        // Unreadable (too large, not a file): set aside, so the others go.
        std::string movedTo, why;
        if (RunOutbox::refuse(folder, n, movedTo, why))
            world_->log().warningf("online: {}; moved to {}", error, movedTo);
        else
            world_->log().warningf("online: {}; and it cannot be moved aside: {}", error, why);
    }
    if (memoryRuns_.empty()) return false;
    out = memoryRuns_.front();
    return true;
}

// Sends one run and stops; the handling of its answer calls this again for the next one, until
// nothing is left.
void OnlineService::sendRuns() {
    if (runSending_ || !identity_) return;
    Run run;
    if (!nextRun(run)) {
        runsKept_ = false;
        runsToSend_ = false; // until the next run comes in
        return;
    }
    runSending_ = true;
    qv::HttpRequest r = signedRequest("POST", "/v1/runs", "application/octet-stream", run.bytes);
    r.timeoutSeconds = runSeconds_;
    // The request has its own copy by now, so the callback need not hold the bytes of a file as
    // well. A run in memory keeps them.
    if (!run.name.empty()) run.bytes.clear(); // read again if it must be sent again
    send(r, [this, run](const qv::HttpAnswer& a) {
        // Cleared before the answer is handled, because runAnswered may call sendRuns, which
        // returns at once while this is set.
        runSending_ = false;
        runAnswered(run, a);
    });
}

// Sorts the answer into five cases: waiting for its check, accepted, not signed in, to be tried
// again, or refused. The run leaves the queue only when accepted or refused; in the other cases it
// stays, and a later send picks it up.
void OnlineService::runAnswered(const Run& run, const qv::HttpAnswer& a) {
    WorldReplies::RunResult result;
    std::optional<WorldReplies::Queued> queued;
    Outcome o = WorldReplies::run(a, result, queued);
    if (o.ok && queued) {
        // Not judged yet: asked again soon; the same bytes answer the same run.
        world_->log().infof("online: run {} of stage {} waits for its check", queued->run,
                            run.stage);
        // Uses the back-off as a timer, with 3 seconds when the server names no time. runsToSend_
        // is still set, so tick sends the run again after that.
        runRetry_.failed(now(), a.retryAfterSeconds.value_or(3.0));
        return;
    }
    if (o.ok) {
        runRetry_.succeeded();
        runsKept_ = false;
        results_[result.stage] = result;
        // A stage has a line only if a best was expected in this session; a run left from an
        // earlier one stores its result without making a line.
        if (lines_.count(result.stage)) lines_[result.stage] = Line::Done;
        world_->log().infof("online: WORLD #{} / {} on stage {} (run {}, {:.2f} s{})", result.rank,
                            result.players, result.stage, result.run, result.time,
                            result.duplicate ? ", sent before" : "");
        // Removed before the next send, or nextRun would hand out the same run again.
        runDone(run);
        sendRuns();
        return;
    }
    // Nothing is removed: signedUp sends the run again once there is a new player.
    if (a.status == 401) {
        forgetPlayer("the run was not signed in");
        return;
    }
    if (o.retryLater) {
        runsWait(o);
        return;
    }
    // Refused (422, or a 4xx the same bytes would get again): set aside for good.
    std::string reason = o.detail.empty() ? o.message : o.detail;
    if (run.name.empty()) {
        world_->log().warningf("online: the server refused the run of stage {}: {}", run.stage,
                               reason);
        // The first one is the run just answered: nextRun hands out the front, and queueRun only
        // adds at the back.
        if (!memoryRuns_.empty()) memoryRuns_.erase(memoryRuns_.begin());
    } else {
        qv::DataFolder& folder = world_->system<qv::DataFolder>();
        std::string movedTo, error;
        if (RunOutbox::refuse(folder, run.name, movedTo, error)) {
            world_->log().warningf("online: the server refused the run {}: {}; moved to {}",
                                   run.name, reason, movedTo);
        } else {
            // Never sent again in a loop: passed over for as long as the game runs.
            givenUp_.insert(run.name);
            world_->log().warningf("online: the server refused the run {}: {}; it cannot be "
                                   "moved aside ({}) and is not sent again",
                                   run.name, reason, error);
        }
    }
    if (lines_.count(run.stage)) lines_[run.stage] = Line::Refused;
    // Goes on with the next run, so a refused one does not hold up those behind it.
    sendRuns();
}

void OnlineService::runDone(const Run& run) {
    if (run.name.empty()) {
        if (!memoryRuns_.empty()) memoryRuns_.erase(memoryRuns_.begin());
        return;
    }
    std::string error;
    if (!RunOutbox::remove(world_->system<qv::DataFolder>(), run.name, error)) {
        // The file is still there and nextRun would find it again, so it is passed over by name.
        givenUp_.insert(run.name);
        world_->log().warningf("online: the sent run stays in the outbox: {}", error);
    }
}

// Starts the back-off for the whole queue, not for this run alone. runsKept_ makes expectBest show
// Offline straight away until a run is accepted or the queue is empty.
void OnlineService::runsWait(const Outcome& o) {
    double wait = runRetry_.failed(now(), o.retryAfterSeconds);
    runsKept_ = true;
    for (auto& [stage, line] : lines_)
        if (line == Line::Checking) line = Line::Offline;
    world_->log().warningf("online: {} run(s) kept in the outbox ({}); trying again in {:.0f} s",
                           runsWaiting(), o.detail, wait);
}

std::optional<WorldReplies::RunResult> OnlineService::lastResult(int stage) const {
    auto it = results_.find(stage);
    if (it == results_.end()) return std::nullopt;
    return it->second;
}

// The state of the stage's line comes before its result. With Done or no line the last result is
// shown, so rank 3 of 120 players reads "WORLD #3 / 120"; without a result the text is empty.
std::string OnlineService::worldLine(int stage) const {
    auto it = lines_.find(stage);
    Line line = it == lines_.end() ? Line::None : it->second;
    switch (line) {
    case Line::Checking:
        return "checking…";
    case Line::Offline:
        return "offline: sent later";
    case Line::Refused:
        return "not ranked";
    case Line::Done:
    case Line::None:
        break;
    }
    if (auto r = lastResult(stage)) return fmt::format("WORLD #{} / {}", r->rank, r->players);
    return {};
}

// ---------------------------------------------------------------- events

void OnlineService::sendEvents() {
    if (eventsSending_ || !identity_) return;
    qv::DataFolder& folder = world_->system<qv::DataFolder>();
    EventBatches::Batch batch;
    std::string note;
    // Set before looking for events, so that a file with nothing new is read once per interval and
    // not on each frame.
    eventsDue_ = now() + kEventsEverySeconds;
    if (!EventBatches::next(folder, AppEventsService::kEventsFile, batch, note)) return;
    if (!note.empty()) world_->log().warningf("online: {}", note);
    if (batch.skipped > 0)
        world_->log().warningf("online: {} event line(s) are not whole JSON objects and are not "
                               "sent",
                               batch.skipped);
    // Only unusable lines were found: the cursor is moved past them without a request, or they
    // would be met again each time.
    if (batch.lines == 0) {
        std::string error;
        if (!EventBatches::commit(folder, batch, error))
            world_->log().warningf("online: events: {}", error);
        return;
    }
    eventsSending_ = true;
    qv::HttpRequest r = signedRequest("POST", "/v1/events", "application/x-ndjson", batch.body);
    send(r, [this, batch](const qv::HttpAnswer& a) {
        eventsSending_ = false;
        Outcome o = WorldReplies::status(a);
        std::optional<qv::JsonValue> j;
        // A good status is not enough: the body must be a JSON object too, so a page from
        // something other than the race server does not move the cursor.
        if (o.ok) o = WorldReplies::object(a, j);
        if (a.status == 401) {
            // Returns before commit, so these events go again under the new player.
            forgetPlayer("the events were not signed in");
            return;
        }
        if (!o.ok && o.retryLater) {
            double wait = eventsRetry_.failed(now(), o.retryAfterSeconds);
            eventsDue_ = 0; // the back-off says when
            world_->log().warningf("online: {} event(s) not sent ({}); trying again in {:.0f} s",
                                   batch.lines, o.detail, wait);
            return;
        }
        eventsRetry_.succeeded();
        if (!o.ok)
            // The server will refuse these lines again: they are passed over, said once.
            world_->log().warningf("online: the server refused {} event(s): {}", batch.lines,
                                   o.detail);
        else
            world_->log().infof("online: {} event(s) sent", batch.lines);
        std::string error;
        if (!EventBatches::commit(world_->system<qv::DataFolder>(), batch, error))
            world_->log().warningf("online: events: {}", error);
        // The rest goes on the next tick instead of after the usual interval. With 1200 short
        // lines, the batches hold 500, 500 and 200 as long as kMaxBytes is not reached first.
        if (batch.more) eventsDue_ = 0;
    });
}
