#pragma once
// The PostgreSQL backend, for more players than one machine holds: several
// servers share one database. Verification jobs are claimed with
// SELECT ... FOR UPDATE SKIP LOCKED, so each goes to exactly one free worker
// of whichever server. A small pool of connections, each used by one call at
// a time; a connection that broke is opened again at its next use, so the
// server recovers by itself when the database comes back. Every statement is
// sent with its parameters apart from its text.
#include "server/Storage.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

struct pg_conn;

class PostgresStorage final : public Storage {
public:
    // Connects and brings the schema up to date; throws StorageDown when it cannot.
    explicit PostgresStorage(std::string url, int connections = 16);
    ~PostgresStorage() override;
    PostgresStorage(const PostgresStorage&) = delete;
    PostgresStorage& operator=(const PostgresStorage&) = delete;

    std::int64_t addPlayer(const std::string& name, const std::string& salt,
                           const std::string& tokenHash) override;
    std::optional<StoredPlayer> player(std::int64_t id) override;
    void renamePlayer(std::int64_t id, const std::string& name) override;

    Submitted submitRun(std::int64_t playerId, const std::string& digest, const std::string& replay,
                        std::int64_t now) override;
    std::int64_t queuedJobs() override;
    std::optional<std::int64_t> claimJob(const std::string& worker, std::int64_t now,
                                         std::int64_t leaseSeconds, std::string& replay) override;
    bool finishJob(std::int64_t runId, const std::string& worker, const Verdict& v,
                   std::int64_t now) override;
    void releaseJobs(const std::string& workerPrefix) override;
    std::optional<StoredRun> run(std::int64_t id) override;
    std::optional<std::string> ghost(std::int64_t runId) override;
    std::optional<std::string> replay(std::int64_t runId) override;
    int verdictCount(std::int64_t runId) override;

    std::vector<RankedRun> top(int stage, int limit) override;
    std::vector<RankedRun> around(int stage, std::int64_t playerId, int span) override;
    std::optional<RankedRun> best(int stage, std::int64_t playerId) override;
    std::int64_t playersOnStage(int stage) override;

    bool addChallenge(const std::string& code, std::int64_t runId, std::int64_t now) override;
    std::optional<std::int64_t> challengeRun(const std::string& code) override;

    int addEvents(std::int64_t playerId, const std::vector<EventLine>& lines,
                  const std::string& day, std::int64_t now) override;
    std::vector<DayCount> clearsPerDay(const std::string& fromDay) override;

    bool ping() override;

    // One connection of the pool, held for one call.
    class Lease;

private:
    struct Closer {
        void operator()(pg_conn* c) const;
    };
    using Conn = std::unique_ptr<pg_conn, Closer>;
    Conn take();
    void give(Conn c);
    void migrate();

    std::string url_;
    std::mutex mutex_;
    std::condition_variable freed_;
    std::vector<Conn> idle_;
    int open_ = 0; // connections made and not closed
    int max_;
};

std::unique_ptr<Storage> makePostgresStorage(const std::string& url);
