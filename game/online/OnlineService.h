#pragma once
// The game's side of the race server, one per world, made at start-up only
// when a server is configured (--server, the setting file, ?server= or a
// page served by a race server): with none, nothing of this exists and
// nothing goes over the network.
//
//   if (OnlineService* online = OnlineService::find(world))
//       online->top(1, 10, this, [this](const auto& outcome, const auto& board) { ... });
//
// What it does by itself: makes the player on first use (its token kept in
// the data folder, never logged), sends each clear that set the player's
// own best (kept in the outbox until the server has it: no network, 5xx and
// 429 keep it and try again later, with back-off; a refused run is moved
// aside), and sends the app events in batches.
//
// Every call answers in a later frame, on the main thread, never inside the
// call. A call takes an owner: when the owner is gone before the answer, the
// callback is dropped. Nothing here changes the game's state: answers reach
// only texts and the files of the online folder.
#include "engine/core/Object.h"
#include "engine/core/Ref.h"
#include "engine/core/WorldSystem.h"
#include "engine/net/HttpRequest.h"
#include "game/online/PlayerIdentity.h"
#include "game/online/RetryDelay.h"
#include "game/online/WorldReplies.h"

#include <functional>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace qv {
class HttpClient;
class World;
struct HttpAnswer;
} // namespace qv

class OnlineService final : public qv::WorldSystem {
public:
    using Owner = qv::Ref<qv::Object>;
    using Outcome = WorldReplies::Outcome;
    template <class T> using Answer = std::function<void(const Outcome&, const T&)>;

    // Time-outs: a run may wait for its verdict on the server (20 s there).
    static constexpr double kCallSeconds = 10.0;
    static constexpr double kRunSeconds = 30.0;
    static constexpr double kHealthSeconds = 5.0;
    // How often the events file is looked at for new lines.
    static constexpr double kEventsEverySeconds = 60.0;

    explicit OnlineService(qv::World& world);
    // After every other system: answers reach texts the frame has drawn from.
    int order() const override { return 310; }

    // The service when a server is in use; null when none (or, in a browser,
    // while the page's origin has not yet answered as a race server).
    static OnlineService* find(qv::World& world);

    // Start-up: talk to `server` (an origin, checked by ServerAddress), as
    // `wantedName` if not empty (renamed once signed in).
    void use(const std::string& server, const std::string& wantedName);
    // A browser page: asks `origin`/healthz and uses it when it answers as a
    // race server; else stays unused, saying so in the log.
    void probe(const std::string& origin, const std::string& wantedName);
    bool active() const { return active_; }

    const std::string& serverUrl() const { return server_; }
    bool signedIn() const { return identity_.has_value(); }
    std::optional<int> playerId() const;
    // The server's name for the player ("" before sign-in).
    std::string playerName() const;

    // ---- Calls for the views (stage numbers as on the stage buttons)
    void top(int stage, int limit, Owner owner, Answer<WorldReplies::Board> done);
    void around(int stage, Owner owner, Answer<WorldReplies::Board> done);
    // The ghost file of a verified run, as bytes (the caller checks them).
    void ghost(int run, Owner owner, Answer<std::string> done);
    void makeChallenge(int run, Owner owner, Answer<WorldReplies::ChallengeMade> done);
    void challenge(const std::string& code, Owner owner, Answer<WorldReplies::Challenge> done);
    void rename(const std::string& name, Owner owner, std::function<void(const Outcome&)> done);

    // ---- The clear view
    // The clear view comes up with a best the game is about to keep: the
    // world line says "checking…" (or "offline: sent later") from now on.
    void expectBest(int stage);
    // The game kept a new best of `stage`: its run (the run recorder's last)
    // goes to the outbox and out.
    void newBest(int stage);
    // A run's replay bytes into the outbox and out (newBest's second half).
    void queueRun(int stage, const std::string& bytes);
    // The server's answer for the last run of the stage sent from here.
    std::optional<WorldReplies::RunResult> lastResult(int stage) const;
    // "WORLD #12 / 340", "checking…", "offline: sent later", "not ranked", or "".
    std::string worldLine(int stage) const;

    // How many runs wait in the outbox (memory ones included).
    std::size_t runsWaiting() const;

    void frameStep(float dt) override;
    // Runs the schedule now (tests: after moving the wall clock).
    void tick();
    // Tests: the wall clock the retries are timed by (seconds), and shorter time-outs.
    void setClock(std::function<double()> clock) { clock_ = std::move(clock); }
    void setTimeouts(double call, double run) {
        callSeconds_ = call;
        runSeconds_ = run;
    }

private:
    enum class Line { None, Checking, Offline, Done, Refused };
    struct Run {
        std::string name; // in the outbox folder; empty for one kept in memory
        int stage = 0;
        std::string bytes; // memory ones only (saving off)
    };

    double now() const { return clock_(); }
    qv::HttpRequest request(const std::string& method, const std::string& path) const;
    // A call the player's token signs, with its body.
    qv::HttpRequest signedRequest(const std::string& method, const std::string& path,
                                  const char* contentType, std::string body) const;
    // Runs `then` once signed in, or with the sign-in's failure.
    void whenSignedIn(std::function<void(const Outcome*)> then);
    void later(std::function<void()> fn) { later_.push_back(std::move(fn)); }
    void send(qv::HttpRequest r, std::function<void(const qv::HttpAnswer&)> handler);

    void start();
    void signUp();
    void signedUp(const qv::HttpAnswer& a);
    void forgetPlayer(const std::string& why);
    void applyWantedName();

    bool nextRun(Run& out);
    void sendRuns();
    void runAnswered(const Run& run, const qv::HttpAnswer& a);
    void runDone(const Run& run);
    void runsWait(const Outcome& o);

    void sendEvents();

    qv::World* world_;
    qv::HttpClient* http_;
    std::function<double()> clock_;
    double callSeconds_ = kCallSeconds;
    double runSeconds_ = kRunSeconds;
    std::string server_;
    std::string wantedName_;
    bool active_ = false;
    bool probing_ = false;

    std::optional<PlayerIdentity> identity_;
    bool signingUp_ = false;
    RetryDelay signUpRetry_;
    std::optional<Outcome> signUpFailure_;
    std::vector<std::function<void(const Outcome*)>> waitingForPlayer_;

    std::vector<Run> memoryRuns_;
    bool runSending_ = false;
    // The outbox may hold runs: looked at again (listing the folder) only then.
    bool runsToSend_ = true;
    bool runsKept_ = false; // the last try failed: what waits is "sent later"
    RetryDelay runRetry_;
    std::map<int, Line> lines_;
    std::map<int, WorldReplies::RunResult> results_;
    std::set<std::string> givenUp_; // outbox files that could not be removed or moved

    bool eventsSending_ = false;
    RetryDelay eventsRetry_;
    double eventsDue_ = 0;

    int pageOnlineSeen_ = 0;
    std::vector<std::function<void()>> later_;
};
