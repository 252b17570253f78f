#pragma once
// What the race server keeps, behind one interface with two backends
// (SqliteStorage, PostgresStorage). Every call is one transaction: it either
// happens whole or not at all, and a call that returned has reached the disk.
// A database that cannot be reached throws StorageDown; the caller answers
// 503 and the next call tries again.
//
// A run is a replay sent by a player. It is kept with its digest (SHA-256 of
// its bytes: the same replay sent twice is one run) and a verification job
// until a worker has re-played it; the job is then gone and the run is
// verified (with the server's own time and ghost) or refused (with the
// reason). The lists rank each player's best verified run per stage.
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct StoredPlayer {
    std::int64_t id = 0;
    std::string name;
    std::string salt;      // 16 random bytes
    std::string tokenHash; // SHA-256 of salt and secret
};

enum class RunState { Queued, Verified, Refused };

struct StoredRun {
    std::int64_t id = 0;
    std::int64_t playerId = 0;
    RunState state = RunState::Queued;
    int stage = 0;      // 1, 2, 3 as on the stage buttons (0 until verified)
    double time = 0;    // the server's own clear time, seconds
    std::string reason; // why it was refused
    std::int64_t createdAt = 0;
};

struct RankedRun {
    int rank = 0;
    std::int64_t playerId = 0;
    std::string name;
    double time = 0;
    std::int64_t runId = 0;
};

// What a worker found when it re-played a run.
struct Verdict {
    bool verified = false;
    std::string reason; // refused: why, in words a player can read
    int stage = 0;
    double time = 0;
    std::string ghost; // the ghost file made from the re-play
};

// One app-event line of a batch.
struct EventLine {
    std::string id;
    std::string line;   // the JSON text as sent
    int clearStage = 0; // a stage clear: its stage (1, 2, 3); else 0
};

struct DayCount {
    std::string day; // YYYY-MM-DD (UTC)
    int stage = 0;
    std::int64_t clears = 0;
};

class Storage {
public:
    virtual ~Storage() = default;

    // ---- Players
    virtual std::int64_t addPlayer(const std::string& name, const std::string& salt,
                                   const std::string& tokenHash) = 0;
    virtual std::optional<StoredPlayer> player(std::int64_t id) = 0;
    virtual void renamePlayer(std::int64_t id, const std::string& name) = 0;

    // ---- Runs and their verification jobs
    struct Submitted {
        std::int64_t runId = 0;
        std::int64_t playerId = 0; // who sent it first
        bool added = false;        // false: the digest was there already
    };
    // Keeps the replay and queues its job, unless a run with the digest is
    // there already (then that run, untouched).
    virtual Submitted submitRun(std::int64_t playerId, const std::string& digest,
                                const std::string& replay, std::int64_t now) = 0;
    virtual std::int64_t queuedJobs() = 0;
    // Takes the oldest job nobody holds (or whose holder let its lease run
    // out) for `worker`; the run's replay in `replay`.
    virtual std::optional<std::int64_t> claimJob(const std::string& worker, std::int64_t now,
                                                 std::int64_t leaseSeconds,
                                                 std::string& replay) = 0;
    // Stores the verdict and removes the job, if `worker` still holds it;
    // false (nothing changed) when it does not.
    virtual bool finishJob(std::int64_t runId, const std::string& worker, const Verdict& v,
                           std::int64_t now) = 0;
    // The jobs of workers whose name starts with `workerPrefix` are held by
    // nobody again: a server starting up frees what its last life held (that
    // life never finished them). An empty prefix frees every job.
    virtual void releaseJobs(const std::string& workerPrefix) = 0;
    virtual std::optional<StoredRun> run(std::int64_t id) = 0;
    virtual std::optional<std::string> ghost(std::int64_t runId) = 0;
    virtual std::optional<std::string> replay(std::int64_t runId) = 0;
    // How many verdicts were stored for a run (1 for every run, exactly once).
    virtual int verdictCount(std::int64_t runId) = 0;

    // ---- Lists (each player's best verified run per stage)
    virtual std::vector<RankedRun> top(int stage, int limit) = 0;
    // The player's place and up to `span` places above and below; empty when
    // the player has no verified run of the stage.
    virtual std::vector<RankedRun> around(int stage, std::int64_t playerId, int span) = 0;
    virtual std::optional<RankedRun> best(int stage, std::int64_t playerId) = 0;
    virtual std::int64_t playersOnStage(int stage) = 0;

    // ---- Challenges
    // false when the code is taken (the caller draws another).
    virtual bool addChallenge(const std::string& code, std::int64_t runId, std::int64_t now) = 0;
    virtual std::optional<std::int64_t> challengeRun(const std::string& code) = 0;

    // ---- App events
    // Stores the lines whose (player, id) is new; returns how many were new.
    virtual int addEvents(std::int64_t playerId, const std::vector<EventLine>& lines,
                          const std::string& day, std::int64_t now) = 0;
    // Clears from the app events, per day and stage, from `fromDay` on.
    virtual std::vector<DayCount> clearsPerDay(const std::string& fromDay) = 0;

    // A cheap round trip, for /healthz.
    virtual bool ping() = 0;
};
