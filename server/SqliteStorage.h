#pragma once
// The default backend: one SQLite file (WAL journal, every commit synced).
// One connection writes, under a lock; reads go to a small pool of their own
// connections, which WAL lets read while a write commits, so a list read
// never waits for a verdict's sync. Statements are prepared with parameters;
// nothing from outside is ever put into a statement's text.
#include "server/Storage.h"

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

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

    // A read connection of the pool, held for one call.
    class Reader;

private:
    struct Closer {
        void operator()(sqlite3* db) const;
    };
    using Conn = std::unique_ptr<sqlite3, Closer>;
    void migrate();
    Conn open(bool reader) const;

    std::string path_;
    std::mutex mutex_; // the writer's
    Conn db_;
    std::mutex readersMutex_;
    std::condition_variable readerFreed_;
    std::vector<Conn> idleReaders_;
    int readers_ = 0; // opened
    static constexpr int kMaxReaders = 8;
};
