/*
 * Keeps players, runs, verification jobs, best times, challenges and events in one SQLite file.
 * Writes go through the single connection db_ under mutex_; reads borrow a query-only connection
 * from a pool, so in WAL mode they go on while a write is under way. A run enters through
 * submitRun() with a job, a worker takes it with claimJob(), and finishJob() stores the verdict
 * and updates the best times that the ranking queries read. Failures to open, prepare, bind or
 * step throw StorageDown.
 */
#include "server/SqliteStorage.h"

#include "server/StorageDown.h"
#include "server/StorageSchema.h"

#include <fmt/format.h>
#include <sqlite3.h>

namespace {

// One prepared statement: bind by position (from 1), step, read columns.
class Stmt {
public:
    Stmt(sqlite3* db, const char* sql) : db_(db) {
        if (sqlite3_prepare_v2(db, sql, -1, &s_, nullptr) != SQLITE_OK)
            throw StorageDown(fmt::format("sqlite prepare: {}", sqlite3_errmsg(db)));
    }
    ~Stmt() { sqlite3_finalize(s_); }
    Stmt(const Stmt&) = delete;
    Stmt& operator=(const Stmt&) = delete;

    Stmt& bind(int i, std::int64_t v) {
        check(sqlite3_bind_int64(s_, i, v));
        return *this;
    }
    Stmt& bind(int i, int v) { return bind(i, static_cast<std::int64_t>(v)); }
    Stmt& bind(int i, double v) {
        check(sqlite3_bind_double(s_, i, v));
        return *this;
    }
    Stmt& bindText(int i, const std::string& v) {
        // SQLITE_TRANSIENT makes SQLite copy the bytes, so v may be a temporary that is gone
        // before step().
        check(sqlite3_bind_text(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    Stmt& bindBlob(int i, const std::string& v) {
        check(sqlite3_bind_blob(s_, i, v.data(), static_cast<int>(v.size()), SQLITE_TRANSIENT));
        return *this;
    }
    // true while there is a row.
    bool step() {
        int rc = sqlite3_step(s_);
        if (rc == SQLITE_ROW) return true;
        if (rc == SQLITE_DONE) return false;
        throw StorageDown(fmt::format("sqlite step: {}", sqlite3_errmsg(db_)));
    }
    // Runs a statement that returns no rows; the rows it changed.
    int exec() {
        // One step runs such a statement to its end. Callers test the count: 1 for a row written,
        // 0 when ON CONFLICT DO NOTHING skipped it or WHERE matched none.
        step();
        return sqlite3_changes(db_);
    }
    std::int64_t i64(int c) const { return sqlite3_column_int64(s_, c); }
    double real(int c) const { return sqlite3_column_double(s_, c); }
    std::string bytes(int c) const {
        // The pointer is null for NULL and for an empty blob alike; both come back as an empty
        // string, so use isNull() to tell them apart.
        const void* p = sqlite3_column_blob(s_, c);
        int n = sqlite3_column_bytes(s_, c);
        return p ? std::string(static_cast<const char*>(p), static_cast<size_t>(n)) : std::string();
    }
    bool isNull(int c) const { return sqlite3_column_type(s_, c) == SQLITE_NULL; }

private:
    void check(int rc) {
        if (rc != SQLITE_OK) throw StorageDown(fmt::format("sqlite bind: {}", sqlite3_errmsg(db_)));
    }
    sqlite3* db_;
    sqlite3_stmt* s_ = nullptr;
};

void execSql(sqlite3* db, const std::string& sql) {
    char* msg = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &msg) != SQLITE_OK) {
        std::string why = msg ? msg : "unknown error";
        sqlite3_free(msg);
        throw StorageDown(fmt::format("sqlite: {}", why));
    }
}

// BEGIN IMMEDIATE ... COMMIT, rolled back when left by an exception or without commit().
class Transaction {
public:
    // IMMEDIATE takes the write lock at the start, so what a method reads inside still holds when
    // it writes, even with another process on the same file.
    explicit Transaction(sqlite3* db) : db_(db) { execSql(db, "BEGIN IMMEDIATE"); }
    ~Transaction() {
        // The result is ignored, since a destructor must not throw. Early returns in the methods
        // below rely on this to undo their work.
        if (!done_) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    }
    Transaction(const Transaction&) = delete;
    Transaction& operator=(const Transaction&) = delete;
    void commit() {
        execSql(db_, "COMMIT");
        // Set only after COMMIT succeeded; if it throws, the destructor still rolls back.
        done_ = true;
    }

private:
    sqlite3* db_;
    bool done_ = false;
};

// The query must select player_id, name, time and run_id in this order.
RankedRun rankedRow(const Stmt& s, int rank) {
    RankedRun r;
    r.rank = rank;
    r.playerId = s.i64(0);
    r.name = s.bytes(1);
    r.time = s.real(2);
    r.runId = s.i64(3);
    return r;
}

} // namespace

void SqliteStorage::Closer::operator()(sqlite3* db) const {
    sqlite3_close_v2(db);
}

SqliteStorage::SqliteStorage(const std::string& path) : path_(path) {
    db_ = open(false);
    execSql(db_.get(), "PRAGMA journal_mode=WAL");
    // Every commit reaches the disk before the call returns.
    execSql(db_.get(), "PRAGMA synchronous=FULL");
    execSql(db_.get(), "PRAGMA foreign_keys=ON");
    migrate();
}

SqliteStorage::Conn SqliteStorage::open(bool reader) const {
    sqlite3* db = nullptr;
    int rc = sqlite3_open_v2(path_.c_str(), &db,
                             SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_FULLMUTEX,
                             nullptr);
    // Owned before the check: SQLite usually hands back a handle even when opening fails, and it
    // has to be closed after its message is read.
    Conn c(db);
    if (rc != SQLITE_OK)
        throw StorageDown(fmt::format("cannot open the database {}: {}", path_,
                                      db ? sqlite3_errmsg(db) : "out of memory"));
    sqlite3_busy_timeout(db, 5000);
    if (reader) execSql(db, "PRAGMA query_only=ON");
    return c;
}

// A read connection taken from the pool (opened when none is free and there
// are fewer than kMaxReaders), given back at the end of the call.
class SqliteStorage::Reader {
public:
    explicit Reader(SqliteStorage& s) : s_(s) {
        {
            // readers_ counts open connections, idle or lent. The slot is taken under the lock but
            // the file is opened outside it, so a slow open does not hold up the others.
            std::unique_lock lock(s.readersMutex_);
            s.readerFreed_.wait(
                lock, [&] { return !s.idleReaders_.empty() || s.readers_ < kMaxReaders; });
            if (!s.idleReaders_.empty()) {
                c_ = std::move(s.idleReaders_.back());
                s.idleReaders_.pop_back();
                return;
            }
            ++s.readers_;
        }
        try {
            c_ = s.open(true);
        } catch (...) {
            // A constructor that throws gets no destructor call, so the slot is given back here;
            // otherwise each failed open would shrink the pool for good.
            std::lock_guard lock(s.readersMutex_);
            --s.readers_;
            s.readerFreed_.notify_one();
            throw;
        }
    }
    // Declare the Reader before its Stmt: locals die in reverse order, so the statement is
    // finalized before the connection goes back to the pool.
    ~Reader() {
        {
            std::lock_guard lock(s_.readersMutex_);
            s_.idleReaders_.push_back(std::move(c_));
        }
        s_.readerFreed_.notify_one();
    }
    Reader(const Reader&) = delete;
    Reader& operator=(const Reader&) = delete;
    sqlite3* db() const { return c_.get(); }

private:
    SqliteStorage& s_;
    Conn c_;
};

SqliteStorage::~SqliteStorage() = default;

void SqliteStorage::migrate() {
    sqlite3* db = db_.get();
    // One transaction around all the steps, so a failing one leaves the old schema and version in
    // place.
    Transaction t(db);
    execSql(db, "CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    int version = 0;
    {
        Stmt s(db, "SELECT version FROM schema_version");
        if (s.step())
            version = static_cast<int>(s.i64(0));
        else
            Stmt(db, "INSERT INTO schema_version (version) VALUES (0)").exec();
    }
    auto steps = storageMigrations(SqlDialect::Sqlite);
    if (version > static_cast<int>(steps.size()))
        throw StorageDown(fmt::format("the database is at schema version {}, newer than this "
                                      "server's {}",
                                      version, steps.size()));
    // version is the number of steps already applied: at 2 of 4, steps[2] and steps[3] run and the
    // row goes to 3, then 4.
    for (size_t i = static_cast<size_t>(version); i < steps.size(); ++i) {
        for (const std::string& sql : steps[i])
            execSql(db, sql);
        Stmt(db, "UPDATE schema_version SET version = ?").bind(1, static_cast<int>(i + 1)).exec();
    }
    t.commit();
}

std::int64_t SqliteStorage::addPlayer(const std::string& name, const std::string& salt,
                                      const std::string& tokenHash) {
    std::lock_guard lock(mutex_);
    Stmt s(db_.get(), "INSERT INTO players (name, salt, token_hash, created_at) "
                      "VALUES (?, ?, ?, strftime('%s','now'))");
    s.bindText(1, name).bindBlob(2, salt).bindBlob(3, tokenHash).exec();
    // Still under the lock: the row id is the connection's latest, and another thread's insert
    // would replace it.
    return sqlite3_last_insert_rowid(db_.get());
}

std::optional<StoredPlayer> SqliteStorage::player(std::int64_t id) {
    Reader r(*this);
    Stmt s(r.db(), "SELECT id, name, salt, token_hash FROM players WHERE id = ?");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    return StoredPlayer{s.i64(0), s.bytes(1), s.bytes(2), s.bytes(3)};
}

void SqliteStorage::renamePlayer(std::int64_t id, const std::string& name) {
    std::lock_guard lock(mutex_);
    Stmt(db_.get(), "UPDATE players SET name = ? WHERE id = ?")
        .bindText(1, name)
        .bind(2, id)
        .exec();
}

Storage::Submitted SqliteStorage::submitRun(std::int64_t playerId, const std::string& digest,
                                            const std::string& replay, std::int64_t now) {
    std::lock_guard lock(mutex_);
    sqlite3* db = db_.get();
    Transaction t(db);
    {
        // A known digest returns the first run with its owner's id, which may differ from
        // playerId, and false for not added; nothing is written.
        Stmt s(db, "SELECT id, player_id FROM runs WHERE digest = ?");
        s.bindText(1, digest);
        if (s.step()) return Submitted{s.i64(0), s.i64(1), false};
    }
    Stmt(db, "INSERT INTO runs (player_id, digest, replay, created_at) VALUES (?, ?, ?, ?)")
        .bind(1, playerId)
        .bindText(2, digest)
        .bindBlob(3, replay)
        .bind(4, now)
        .exec();
    std::int64_t id = sqlite3_last_insert_rowid(db);
    Stmt(db, "INSERT INTO jobs (run_id) VALUES (?)").bind(1, id).exec();
    t.commit();
    return Submitted{id, playerId, true};
}

std::int64_t SqliteStorage::queuedJobs() {
    Reader r(*this);
    // Counts claimed jobs too, as a row stays until finishJob() deletes it.
    Stmt s(r.db(), "SELECT count(*) FROM jobs");
    s.step();
    return s.i64(0);
}

std::optional<std::int64_t> SqliteStorage::claimJob(const std::string& worker, std::int64_t now,
                                                    std::int64_t leaseSeconds,
                                                    std::string& replay) {
    std::lock_guard lock(mutex_);
    sqlite3* db = db_.get();
    Transaction t(db);
    std::int64_t id = 0;
    {
        // Free jobs and those whose lease ran out, lowest run id first. With now 1000 and a lease
        // of 60, a claim made at 939 is up for taking and one at 940 is not.
        Stmt s(db, "SELECT run_id FROM jobs WHERE worker IS NULL OR claimed_at < ? "
                   "ORDER BY run_id LIMIT 1");
        s.bind(1, now - leaseSeconds);
        if (!s.step()) return std::nullopt;
        id = s.i64(0);
    }
    Stmt(db, "UPDATE jobs SET worker = ?, claimed_at = ? WHERE run_id = ?")
        .bindText(1, worker)
        .bind(2, now)
        .bind(3, id)
        .exec();
    Stmt s(db, "SELECT replay FROM runs WHERE id = ?");
    s.bind(1, id);
    // Returning without commit undoes the claim just made.
    if (!s.step()) return std::nullopt;
    replay = s.bytes(0);
    t.commit();
    return id;
}

bool SqliteStorage::finishJob(std::int64_t runId, const std::string& worker, const Verdict& v,
                              std::int64_t now) {
    std::lock_guard lock(mutex_);
    sqlite3* db = db_.get();
    Transaction t(db);
    // The DELETE doubles as the ownership test: once the lease ran out and another worker claimed
    // the job, or releaseJobs() cleared it, no row matches and the late verdict is dropped.
    if (Stmt(db, "DELETE FROM jobs WHERE run_id = ? AND worker = ?")
            .bind(1, runId)
            .bindText(2, worker)
            .exec() != 1)
        return false;
    Stmt u(db, "UPDATE runs SET state = ?, stage = ?, time = ?, reason = ?, ghost = ?, "
               "verdicts = verdicts + 1, verified_at = ? WHERE id = ?");
    // State 1 is verified and 2 refused; ghost() and replay() filter on 1.
    u.bind(1, v.verified ? 1 : 2).bind(2, v.stage).bind(3, v.time).bindText(4, v.reason);
    // Left unbound, parameter 5 is NULL, so a refused run stores no ghost.
    if (v.verified) u.bindBlob(5, v.ghost);
    u.bind(6, now).bind(7, runId).exec();
    // One row per stage and player. It changes only for a strictly faster time: against a best of
    // 61.2, a run of 61.2 leaves the old run in place, while 60.9 replaces time and run_id
    // together.
    if (v.verified)
        Stmt(db, "INSERT INTO bests (stage, player_id, time, run_id) "
                 "SELECT ?, player_id, ?, id FROM runs WHERE id = ? "
                 "ON CONFLICT (stage, player_id) DO UPDATE SET time = excluded.time, "
                 "run_id = excluded.run_id WHERE excluded.time < bests.time")
            .bind(1, v.stage)
            .bind(2, v.time)
            .bind(3, runId)
            .exec();
    t.commit();
    return true;
}

void SqliteStorage::releaseJobs(const std::string& workerPrefix) {
    std::lock_guard lock(mutex_);
    // substr() compares the prefix literally, where LIKE would treat % and _ as wildcards; ?1 is
    // bound once and used twice.
    Stmt(db_.get(), "UPDATE jobs SET worker = NULL, claimed_at = NULL WHERE "
                    "substr(worker, 1, length(?1)) = ?1")
        .bindText(1, workerPrefix)
        .exec();
}

std::optional<StoredRun> SqliteStorage::run(std::int64_t id) {
    Reader reader(*this);
    Stmt s(reader.db(), "SELECT id, player_id, state, stage, time, reason, created_at FROM runs "
                        "WHERE id = ?");
    s.bind(1, id);
    if (!s.step()) return std::nullopt;
    StoredRun r;
    r.id = s.i64(0);
    r.playerId = s.i64(1);
    r.state = static_cast<RunState>(s.i64(2));
    r.stage = static_cast<int>(s.i64(3));
    r.time = s.real(4);
    r.reason = s.bytes(5);
    r.createdAt = s.i64(6);
    return r;
}

std::optional<std::string> SqliteStorage::ghost(std::int64_t runId) {
    Reader r(*this);
    // A run that is waiting or refused looks the same here as one that does not exist.
    Stmt s(r.db(), "SELECT ghost FROM runs WHERE id = ? AND state = 1");
    s.bind(1, runId);
    if (!s.step() || s.isNull(0)) return std::nullopt;
    return s.bytes(0);
}

std::optional<std::string> SqliteStorage::replay(std::int64_t runId) {
    Reader r(*this);
    Stmt s(r.db(), "SELECT replay FROM runs WHERE id = ? AND state = 1");
    s.bind(1, runId);
    if (!s.step()) return std::nullopt;
    return s.bytes(0);
}

int SqliteStorage::verdictCount(std::int64_t runId) {
    Reader r(*this);
    Stmt s(r.db(), "SELECT verdicts FROM runs WHERE id = ?");
    s.bind(1, runId);
    return s.step() ? static_cast<int>(s.i64(0)) : 0;
}

std::vector<RankedRun> SqliteStorage::top(int stage, int limit) {
    Reader r(*this);
    // Equal times are ordered by run id, so the lower id stands higher and no rank is shared.
    // rankOf() and around() must use the same order, or their ranks would disagree with this list.
    Stmt s(r.db(), "SELECT b.player_id, p.name, b.time, b.run_id FROM bests b "
                   "JOIN players p ON p.id = b.player_id WHERE b.stage = ? "
                   "ORDER BY b.time, b.run_id LIMIT ?");
    s.bind(1, stage).bind(2, limit);
    std::vector<RankedRun> out;
    while (s.step())
        out.push_back(rankedRow(s, static_cast<int>(out.size()) + 1));
    return out;
}

namespace {

int rankOf(sqlite3* db, int stage, double time, std::int64_t runId) {
    // Counts the runs that sort strictly before this one. With (50.0, run 7), (50.0, run 9) and
    // (52.0, run 3), run 9 has one before it and gets rank 2.
    Stmt s(db, "SELECT count(*) FROM bests WHERE stage = ? AND (time, run_id) < (?, ?)");
    s.bind(1, stage).bind(2, time).bind(3, runId).step();
    return static_cast<int>(s.i64(0)) + 1;
}

std::optional<RankedRun> bestOf(sqlite3* db, int stage, std::int64_t playerId) {
    Stmt s(db, "SELECT b.player_id, p.name, b.time, b.run_id FROM bests b "
               "JOIN players p ON p.id = b.player_id WHERE b.stage = ? AND b.player_id = ?");
    s.bind(1, stage).bind(2, playerId);
    if (!s.step()) return std::nullopt;
    RankedRun r = rankedRow(s, 0);
    // s is still on its row here, which keeps its read transaction open, so the rank is counted on
    // the same snapshot as the time.
    r.rank = rankOf(db, stage, r.time, r.runId);
    return r;
}

} // namespace

std::optional<RankedRun> SqliteStorage::best(int stage, std::int64_t playerId) {
    Reader r(*this);
    return bestOf(r.db(), stage, playerId);
}

std::vector<RankedRun> SqliteStorage::around(int stage, std::int64_t playerId, int span) {
    Reader r(*this);
    // One read transaction: the rank and the neighbours from the same moment.
    execSql(r.db(), "BEGIN");
    // Declared after the Reader, so it ends the transaction before the connection returns to the
    // pool; left open, the next BEGIN on it would fail.
    struct End {
        sqlite3* db;
        ~End() { sqlite3_exec(db, "COMMIT", nullptr, nullptr, nullptr); }
    } end{r.db()};
    std::optional<RankedRun> me = bestOf(r.db(), stage, playerId);
    if (!me) return {};
    std::vector<RankedRun> above;
    {
        // Nearest first, so LIMIT keeps the closest ones: at rank 5 with span 2 this yields 4 and
        // 3, which the reversed copy puts back as 3, 4.
        Stmt s(r.db(), "SELECT b.player_id, p.name, b.time, b.run_id FROM bests b "
                       "JOIN players p ON p.id = b.player_id WHERE b.stage = ? AND "
                       "(b.time, b.run_id) < (?, ?) ORDER BY b.time DESC, b.run_id DESC LIMIT ?");
        s.bind(1, stage).bind(2, me->time).bind(3, me->runId).bind(4, span);
        while (s.step())
            above.push_back(rankedRow(s, me->rank - 1 - static_cast<int>(above.size())));
    }
    std::vector<RankedRun> out(above.rbegin(), above.rend());
    out.push_back(*me);
    Stmt s(r.db(), "SELECT b.player_id, p.name, b.time, b.run_id FROM bests b "
                   "JOIN players p ON p.id = b.player_id WHERE b.stage = ? AND "
                   "(b.time, b.run_id) > (?, ?) ORDER BY b.time, b.run_id LIMIT ?");
    s.bind(1, stage).bind(2, me->time).bind(3, me->runId).bind(4, span);
    while (s.step())
        out.push_back(rankedRow(s, out.back().rank + 1));
    return out;
}

std::int64_t SqliteStorage::playersOnStage(int stage) {
    Reader r(*this);
    // Counting rows counts players, as bests has one row per stage and player.
    Stmt s(r.db(), "SELECT count(*) FROM bests WHERE stage = ?");
    s.bind(1, stage).step();
    return s.i64(0);
}

bool SqliteStorage::addChallenge(const std::string& code, std::int64_t runId, std::int64_t now) {
    std::lock_guard lock(mutex_);
    // false means the code is already in use; the old entry is kept.
    return Stmt(db_.get(), "INSERT INTO challenges (code, run_id, created_at) VALUES (?, ?, ?) "
                           "ON CONFLICT (code) DO NOTHING")
               .bindText(1, code)
               .bind(2, runId)
               .bind(3, now)
               .exec() == 1;
}

std::optional<std::int64_t> SqliteStorage::challengeRun(const std::string& code) {
    Reader r(*this);
    Stmt s(r.db(), "SELECT run_id FROM challenges WHERE code = ?");
    s.bindText(1, code);
    if (!s.step()) return std::nullopt;
    return s.i64(0);
}

int SqliteStorage::addEvents(std::int64_t playerId, const std::vector<EventLine>& lines,
                             const std::string& day, std::int64_t now) {
    std::lock_guard lock(mutex_);
    sqlite3* db = db_.get();
    Transaction t(db);
    int added = 0;
    for (const EventLine& e : lines) {
        // An id the player has already sent is skipped and adds 0, so a batch can be sent again: 3
        // lines with one known id return 2.
        Stmt one(db, "INSERT INTO events (player_id, id, line, clear_stage, day, received_at) "
                     "VALUES (?, ?, ?, ?, ?, ?) ON CONFLICT (player_id, id) DO NOTHING");
        added += one.bind(1, playerId)
                     .bindText(2, e.id)
                     .bindText(3, e.line)
                     .bind(4, e.clearStage)
                     .bindText(5, day)
                     .bind(6, now)
                     .exec();
    }
    t.commit();
    return added;
}

std::vector<DayCount> SqliteStorage::clearsPerDay(const std::string& fromDay) {
    Reader r(*this);
    // day is compared as text, so its format must sort in date order. Days without a clear give no
    // row.
    Stmt s(r.db(), "SELECT day, clear_stage, count(*) FROM events WHERE clear_stage > 0 AND "
                   "day >= ? GROUP BY day, clear_stage ORDER BY day, clear_stage");
    s.bindText(1, fromDay);
    std::vector<DayCount> out;
    while (s.step())
        out.push_back(DayCount{s.bytes(0), static_cast<int>(s.i64(1)), s.i64(2)});
    return out;
}

bool SqliteStorage::ping() {
    Reader r(*this);
    Stmt s(r.db(), "SELECT 1");
    // Failures show as StorageDown from the Reader or the Stmt, not as false.
    return s.step();
}
