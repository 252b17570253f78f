#pragma once
// The default backend: one SQLite file (WAL journal, every commit synced),
// one connection shared under a lock. Statements are prepared with
// parameters; nothing from outside is ever put into a statement's text.
#include "server/Storage.h"

#include <memory>
#include <mutex>
#include <string>

struct sqlite3;

class SqliteStorage final : public Storage {
public:
    // Opens (creating if missing) the database file and brings its schema up
    // to date; throws StorageDown with the reason when it cannot.
    explicit SqliteStorage(const std::string& path);
    ~SqliteStorage() override;
    SqliteStorage(const SqliteStorage&) = delete;
    SqliteStorage& operator=(const SqliteStorage&) = delete;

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

private:
    void migrate();
    int rankOf(int stage, double time, std::int64_t runId);

    struct Closer {
        void operator()(sqlite3* db) const;
    };
    std::mutex mutex_;
    std::unique_ptr<sqlite3, Closer> db_;
};
