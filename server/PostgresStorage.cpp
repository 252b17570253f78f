/*
 * Keeps players, runs, the queue of runs to verify, best times, challenges and events in
 * PostgreSQL over a limited pool of connections. A call takes a Lease, sends SQL through
 * Lease::run() with its values as parameters, and reads the reply from a Result; the end of the
 * lease returns the connection. Changes that belong together go between begin() and commit(), and
 * leaving early rolls them back. A failed statement or connection throws StorageDown. A run passes
 * through submitRun(), claimJob() and finishJob(), which feeds the bests table that the ranking
 * calls read.
 */
#include "server/PostgresStorage.h"

#include "server/StorageDown.h"
#include "server/StorageSchema.h"

#include <fmt/format.h>
#include <libpq-fe.h>
#include <optional>

namespace {

// A parameter as libpq takes it: text, or bytes sent in binary.
struct Param {
    std::string value;
    bool binary = false;
    bool null = false;
};
Param txt(std::string s) {
    return Param{std::move(s), false, false};
}
Param num(std::int64_t v) {
    return Param{std::to_string(v), false, false};
}
// Seventeen significant digits are enough to read the same double back. This matters to best() and
// around(), which send a time they have read into a comparison.
Param real(double v) {
    return Param{fmt::format("{:.17g}", v), false, false};
}
// Goes out in binary format, so zero bytes and quotes need no escaping.
Param bytes(const std::string& b) {
    return Param{b, true, false};
}
Param none() {
    return Param{{}, false, true};
}

// Owns one PGresult. Moving empties the source, so Lease::run() can return a Result and it is
// still cleared once.
class Result {
public:
    explicit Result(PGresult* r) : r_(r) {}
    ~Result() { PQclear(r_); }
    Result(Result&& o) noexcept : r_(o.r_) { o.r_ = nullptr; }
    Result(const Result&) = delete;
    Result& operator=(const Result&) = delete;
    int rows() const { return PQntuples(r_); }
    bool isNull(int row, int col) const { return PQgetisnull(r_, row, col); }
    std::string text(int row, int col) const {
        return std::string(PQgetvalue(r_, row, col),
                           static_cast<size_t>(PQgetlength(r_, row, col)));
    }
    // A NULL field reads as empty text, on which stoll throws; ask isNull() first where a column
    // may be NULL.
    std::int64_t i64(int row, int col) const { return std::stoll(text(row, col)); }
    double real(int row, int col) const { return std::stod(text(row, col)); }
    // exec() asks for text results, so a bytea column arrives escaped and is decoded here. The
    // buffer belongs to libpq and goes back through PQfreemem.
    std::string bytea(int row, int col) const {
        size_t n = 0;
        unsigned char* p =
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(PQgetvalue(r_, row, col)), &n);
        if (!p) throw StorageDown("cannot decode a stored byte string");
        std::string out(reinterpret_cast<const char*>(p), n);
        PQfreemem(p);
        return out;
    }
    // libpq reports a null result as a fatal error, so that counts as a failure too.
    bool ok() const {
        ExecStatusType t = PQresultStatus(r_);
        return t == PGRES_COMMAND_OK || t == PGRES_TUPLES_OK;
    }
    std::string error() const {
        std::string e = r_ ? PQresultErrorMessage(r_) : "no result";
        while (!e.empty() && (e.back() == '\n' || e.back() == ' '))
            e.pop_back();
        return e;
    }
    // PQcmdTuples gives empty text for commands that affect no rows, such as BEGIN; that becomes
    // 0.
    int changed() const {
        const char* n = PQcmdTuples(r_);
        return n && *n ? std::stoi(n) : 0;
    }

private:
    PGresult* r_;
};

// The pointers in values lead into params, which outlives the call. libpq uses the lengths for
// binary parameters only; text ends at its zero byte, which std::string supplies. No types are
// named, so the server infers them from the SQL. The last 0 asks for text results.
Result exec(PGconn* c, const char* sql, const std::vector<Param>& params = {}) {
    std::vector<const char*> values;
    std::vector<int> lengths, formats;
    for (const Param& p : params) {
        values.push_back(p.null ? nullptr : p.value.data());
        lengths.push_back(static_cast<int>(p.value.size()));
        formats.push_back(p.binary ? 1 : 0);
    }
    return Result(PQexecParams(c, sql, static_cast<int>(params.size()), nullptr, values.data(),
                               lengths.data(), formats.data(), 0));
}

} // namespace

// A connection taken from the pool for one call; given back when the call
// ends, or closed when it failed (the next take opens a fresh one).
class PostgresStorage::Lease {
public:
    // If take() throws, this destructor does not run; take() has by then corrected the open count
    // itself.
    explicit Lease(PostgresStorage& s) : s_(s), c_(s.take()) {}
    ~Lease() {
        // The flag is still set when an exception or an early return skipped commit().
        if (inTransaction_) PQclear(PQexec(c_.get(), "ROLLBACK"));
        // Only a working connection with no open transaction goes back. Otherwise an empty Conn
        // frees the place in the pool, and c_ closes with the lease.
        if (c_ && PQstatus(c_.get()) == CONNECTION_OK &&
            PQtransactionStatus(c_.get()) == PQTRANS_IDLE)
            s_.give(std::move(c_));
        else
            s_.give(Conn());
    }
    Lease(const Lease&) = delete;
    Lease& operator=(const Lease&) = delete;

    // Inside a transaction nothing is repeated: the earlier statements were lost with the
    // connection, and the last one alone would store half the work.
    Result run(const char* sql, const std::vector<Param>& params = {}) {
        Result r = exec(c_.get(), sql, params);
        // A connection the database dropped while it sat idle (the database
        // went down and came back): outside a transaction, open it again
        // once and repeat, so the first call after the database is back works.
        if (!r.ok() && !inTransaction_ && PQstatus(c_.get()) == CONNECTION_BAD) {
            PQreset(c_.get());
            if (PQstatus(c_.get()) == CONNECTION_OK) {
                Result again = exec(c_.get(), sql, params);
                check(again, sql);
                return again;
            }
        }
        check(r, sql);
        return r;
    }
    // The flag is set after BEGIN, so BEGIN itself may still reopen a stale connection. commit()
    // clears it only after COMMIT, so a failed COMMIT is not repeated.
    void begin() {
        run("BEGIN");
        inTransaction_ = true;
    }
    void commit() {
        run("COMMIT");
        inTransaction_ = false;
    }

private:
    void check(const Result& r, const char* sql);
    PostgresStorage& s_;
    Conn c_;
    bool inTransaction_ = false;
};

void PostgresStorage::Lease::check(const Result& r, const char*) {
    if (r.ok()) return;
    throw StorageDown("PostgreSQL: " + r.error());
}

void PostgresStorage::Closer::operator()(pg_conn* c) const {
    PQfinish(c);
}

// migrate() takes its connection from this same pool, so the members it needs must be set up
// first. If the database cannot be reached, construction throws.
PostgresStorage::PostgresStorage(std::string url, int connections)
    : url_(std::move(url)), max_(connections) {
    migrate();
}

PostgresStorage::~PostgresStorage() = default;

// Hands out an idle connection, else opens one, else waits while all max_ are in use. The place is
// counted in open_ before the lock is dropped, so a slow connect does not hold up other callers.
// With max_ 4, open_ 3 and none idle, two callers arrive: the first raises it to 4 and connects,
// the second waits.
PostgresStorage::Conn PostgresStorage::take() {
    {
        std::unique_lock lock(mutex_);
        freed_.wait(lock, [&] { return !idle_.empty() || open_ < max_; });
        if (!idle_.empty()) {
            Conn c = std::move(idle_.back());
            idle_.pop_back();
            return c;
        }
        ++open_;
    }
    Conn c(PQconnectdb(url_.c_str()));
    if (!c || PQstatus(c.get()) != CONNECTION_OK) {
        std::string why = c ? PQerrorMessage(c.get()) : "out of memory";
        {
            std::lock_guard lock(mutex_);
            // The reserved place is given up again, and the wake-up below lets a waiting caller
            // try in its turn.
            --open_;
        }
        freed_.notify_one();
        while (!why.empty() && (why.back() == '\n' || why.back() == ' '))
            why.pop_back();
        throw StorageDown("cannot connect to PostgreSQL: " + why);
    }
    PQclear(PQexec(c.get(), "SET client_min_messages = warning"));
    return c;
}

// An empty Conn stands for a lost connection: only its place is freed. Either way one waiter can
// go on.
void PostgresStorage::give(Conn c) {
    {
        std::lock_guard lock(mutex_);
        if (c)
            idle_.push_back(std::move(c));
        else
            --open_;
    }
    freed_.notify_one();
}

// Everything happens in one transaction, so a failing step also undoes the steps before it and
// leaves the version as it was.
void PostgresStorage::migrate() {
    Lease l(*this);
    l.begin();
    // Servers starting together take turns.
    l.run("SELECT pg_advisory_xact_lock(7263001)");
    l.run("CREATE TABLE IF NOT EXISTS schema_version (version INTEGER NOT NULL)");
    // Read after the lock is taken, which is held until the transaction ends; a second server then
    // sees the version the first one wrote.
    Result v = l.run("SELECT version FROM schema_version");
    int version = 0;
    if (v.rows() == 0)
        l.run("INSERT INTO schema_version (version) VALUES (0)");
    else
        version = static_cast<int>(v.i64(0, 0));
    auto steps = storageMigrations(SqlDialect::Postgres);
    if (version > static_cast<int>(steps.size()))
        throw StorageDown(fmt::format("the database is at schema version {}, newer than this "
                                      "server's {}",
                                      version, steps.size()));
    // The version counts the steps already applied: at version 2 of 5, indexes 2, 3 and 4 run and
    // the version ends at 5. New steps therefore belong at the end of the list. Each string must
    // be a single statement, as PQexecParams accepts no more.
    for (size_t i = static_cast<size_t>(version); i < steps.size(); ++i) {
        for (const std::string& sql : steps[i])
            l.run(sql.c_str());
        l.run("UPDATE schema_version SET version = $1", {num(static_cast<std::int64_t>(i + 1))});
    }
    l.commit();
}

namespace {

// Reads columns by position in the order of kRankedColumns, so the two change together. The rank
// is not a column; the caller works it out.
RankedRun rankedRow(const Result& r, int row, int rank) {
    RankedRun out;
    out.rank = rank;
    out.playerId = r.i64(row, 0);
    out.name = r.text(row, 1);
    out.time = r.real(row, 2);
    out.runId = r.i64(row, 3);
    return out;
}

constexpr const char* kRankedColumns =
    "SELECT b.player_id, p.name, b.time, b.run_id FROM bests b JOIN players p ON p.id = "
    "b.player_id ";

} // namespace

std::unique_ptr<Storage> makePostgresStorage(const std::string& url) {
    return std::make_unique<PostgresStorage>(url);
}

std::int64_t PostgresStorage::addPlayer(const std::string& name, const std::string& salt,
                                        const std::string& tokenHash) {
    Lease l(*this);
    Result r = l.run("INSERT INTO players (name, salt, token_hash, created_at) VALUES ($1, $2, $3, "
                     "extract(epoch from now())::bigint) RETURNING id",
                     {txt(name), bytes(salt), bytes(tokenHash)});
    return r.i64(0, 0);
}

std::optional<StoredPlayer> PostgresStorage::player(std::int64_t id) {
    Lease l(*this);
    Result r = l.run("SELECT id, name, salt, token_hash FROM players WHERE id = $1", {num(id)});
    if (r.rows() == 0) return std::nullopt;
    return StoredPlayer{r.i64(0, 0), r.text(0, 1), r.bytea(0, 2), r.bytea(0, 3)};
}

void PostgresStorage::renamePlayer(std::int64_t id, const std::string& name) {
    Lease l(*this);
    l.run("UPDATE players SET name = $1 WHERE id = $2", {txt(name), num(id)});
}

// The run and its job are stored in one transaction, so a new run is not left without a job. A
// digest already stored inserts nothing: the answer is then the earlier run's id and its owner,
// who may be another player, with false.
Storage::Submitted PostgresStorage::submitRun(std::int64_t playerId, const std::string& digest,
                                              const std::string& replay, std::int64_t now) {
    Lease l(*this);
    l.begin();
    Result r = l.run("INSERT INTO runs (player_id, digest, replay, created_at) VALUES ($1, $2, $3, "
                     "$4) ON CONFLICT (digest) DO NOTHING RETURNING id",
                     {num(playerId), txt(digest), bytes(replay), num(now)});
    if (r.rows() == 0) {
        Result old = l.run("SELECT id, player_id FROM runs WHERE digest = $1", {txt(digest)});
        l.commit();
        if (old.rows() == 0) throw StorageDown("a run's digest is taken and its run is gone");
        return Submitted{old.i64(0, 0), old.i64(0, 1), false};
    }
    std::int64_t id = r.i64(0, 0);
    l.run("INSERT INTO jobs (run_id) VALUES ($1)", {num(id)});
    l.commit();
    return Submitted{id, playerId, true};
}

std::int64_t PostgresStorage::queuedJobs() {
    Lease l(*this);
    return l.run("SELECT count(*) FROM jobs").i64(0, 0);
}

// Picks the lowest run id that is unclaimed or whose claim is too old: with now 1000 and
// leaseSeconds 60, a claim made before 940 may be taken over. SKIP LOCKED makes workers asking at
// the same moment pass over a row being claimed instead of waiting for it. replay is written only
// when an id is returned.
std::optional<std::int64_t> PostgresStorage::claimJob(const std::string& worker, std::int64_t now,
                                                      std::int64_t leaseSeconds,
                                                      std::string& replay) {
    Lease l(*this);
    l.begin();
    Result j = l.run("SELECT run_id FROM jobs WHERE worker IS NULL OR claimed_at < $1 "
                     "ORDER BY run_id LIMIT 1 FOR UPDATE SKIP LOCKED",
                     {num(now - leaseSeconds)});
    if (j.rows() == 0) {
        l.commit();
        return std::nullopt;
    }
    std::int64_t id = j.i64(0, 0);
    l.run("UPDATE jobs SET worker = $1, claimed_at = $2 WHERE run_id = $3",
          {txt(worker), num(now), num(id)});
    Result r = l.run("SELECT replay FROM runs WHERE id = $1", {num(id)});
    l.commit();
    if (r.rows() == 0) return std::nullopt;
    replay = r.bytea(0, 0);
    return id;
}

// The delete doubles as the check that this worker still holds the job. If the claim expired and
// another worker took it, no row matches, the late verdict is dropped and the lease rolls back.
bool PostgresStorage::finishJob(std::int64_t runId, const std::string& worker, const Verdict& v,
                                std::int64_t now) {
    Lease l(*this);
    l.begin();
    if (l.run("DELETE FROM jobs WHERE run_id = $1 AND worker = $2", {num(runId), txt(worker)})
            .changed() != 1)
        return false;
    // State 1 is a verified run and 2 a refused one, whose ghost is stored as NULL.
    l.run("UPDATE runs SET state = $1, stage = $2, time = $3, reason = $4, ghost = $5, "
          "verdicts = verdicts + 1, verified_at = $6 WHERE id = $7",
          {num(v.verified ? 1 : 2), num(v.stage), real(v.time), txt(v.reason),
           v.verified ? bytes(v.ghost) : none(), num(now), num(runId)});
    // Keeps one row per stage and player, replaced only by a strictly faster time: after 12.5, a
    // second 12.5 changes nothing and 12.4 takes over.
    if (v.verified)
        l.run("INSERT INTO bests (stage, player_id, time, run_id) "
              "SELECT $1, player_id, $2, id FROM runs WHERE id = $3 "
              "ON CONFLICT (stage, player_id) DO UPDATE SET time = excluded.time, "
              "run_id = excluded.run_id WHERE excluded.time < bests.time",
              {num(v.stage), real(v.time), num(runId)});
    l.commit();
    return true;
}

// Compares the start of the name as plain text, so '%' and '_' are not wildcards as they would be
// in LIKE. Unclaimed jobs have a NULL worker and do not match.
void PostgresStorage::releaseJobs(const std::string& workerPrefix) {
    Lease l(*this);
    l.run("UPDATE jobs SET worker = NULL, claimed_at = NULL WHERE left(worker, length($1)) = $1",
          {txt(workerPrefix)});
}

std::optional<StoredRun> PostgresStorage::run(std::int64_t id) {
    Lease l(*this);
    Result r = l.run("SELECT id, player_id, state, stage, time, reason, created_at FROM runs "
                     "WHERE id = $1",
                     {num(id)});
    if (r.rows() == 0) return std::nullopt;
    StoredRun s;
    s.id = r.i64(0, 0);
    s.playerId = r.i64(0, 1);
    s.state = static_cast<RunState>(r.i64(0, 2));
    s.stage = static_cast<int>(r.i64(0, 3));
    s.time = r.real(0, 4);
    s.reason = r.text(0, 5);
    s.createdAt = r.i64(0, 6);
    return s;
}

std::optional<std::string> PostgresStorage::ghost(std::int64_t runId) {
    Lease l(*this);
    Result r = l.run("SELECT ghost FROM runs WHERE id = $1 AND state = 1", {num(runId)});
    if (r.rows() == 0 || r.isNull(0, 0)) return std::nullopt;
    return r.bytea(0, 0);
}

// An unknown run and one that is not verified give the same empty answer.
std::optional<std::string> PostgresStorage::replay(std::int64_t runId) {
    Lease l(*this);
    Result r = l.run("SELECT replay FROM runs WHERE id = $1 AND state = 1", {num(runId)});
    if (r.rows() == 0) return std::nullopt;
    return r.bytea(0, 0);
}

// An unknown run also counts as 0.
int PostgresStorage::verdictCount(std::int64_t runId) {
    Lease l(*this);
    Result r = l.run("SELECT verdicts FROM runs WHERE id = $1", {num(runId)});
    return r.rows() ? static_cast<int>(r.i64(0, 0)) : 0;
}

// Equal times are ordered by the lower run id, as in best() and around(), so the ranks agree.
std::vector<RankedRun> PostgresStorage::top(int stage, int limit) {
    Lease l(*this);
    Result r = l.run(
        (std::string(kRankedColumns) + "WHERE b.stage = $1 ORDER BY b.time, b.run_id LIMIT $2")
            .c_str(),
        {num(stage), num(limit)});
    std::vector<RankedRun> out;
    for (int i = 0; i < r.rows(); ++i)
        out.push_back(rankedRow(r, i, i + 1));
    return out;
}

std::optional<RankedRun> PostgresStorage::best(int stage, std::int64_t playerId) {
    Lease l(*this);
    Result r =
        l.run((std::string(kRankedColumns) + "WHERE b.stage = $1 AND b.player_id = $2").c_str(),
              {num(stage), num(playerId)});
    if (r.rows() == 0) return std::nullopt;
    RankedRun me = rankedRow(r, 0, 0);
    // The pair compares time first, then run id. With runs 4 and 7 both at 10.0 and nobody faster,
    // run 7 has one row before it and gets rank 2.
    Result n = l.run("SELECT count(*) FROM bests WHERE stage = $1 AND (time, run_id) < ($2, $3)",
                     {num(stage), real(me.time), num(me.runId)});
    me.rank = static_cast<int>(n.i64(0, 0)) + 1;
    return me;
}

// best() has given its connection back before the lease below is taken; holding both could leave a
// full pool waiting on itself.
std::vector<RankedRun> PostgresStorage::around(int stage, std::int64_t playerId, int span) {
    std::optional<RankedRun> me = best(stage, playerId);
    if (!me) return {};
    Lease l(*this);
    Result a =
        l.run((std::string(kRankedColumns) + "WHERE b.stage = $1 AND (b.time, b.run_id) < ($2, $3) "
                                             "ORDER BY b.time DESC, b.run_id DESC LIMIT $4")
                  .c_str(),
              {num(stage), real(me->time), num(me->runId), num(span)});
    std::vector<RankedRun> out;
    // The rows come nearest first, so they are walked backwards to list the best rank first. With
    // rank 5 and two rows, i = 1 gives rank 3 and i = 0 gives rank 4.
    for (int i = a.rows() - 1; i >= 0; --i)
        out.push_back(rankedRow(a, i, me->rank - 1 - i));
    out.push_back(*me);
    Result b =
        l.run((std::string(kRankedColumns) + "WHERE b.stage = $1 AND (b.time, b.run_id) > ($2, $3) "
                                             "ORDER BY b.time, b.run_id LIMIT $4")
                  .c_str(),
              {num(stage), real(me->time), num(me->runId), num(span)});
    for (int i = 0; i < b.rows(); ++i)
        out.push_back(rankedRow(b, i, me->rank + 1 + i));
    return out;
}

std::int64_t PostgresStorage::playersOnStage(int stage) {
    Lease l(*this);
    return l.run("SELECT count(*) FROM bests WHERE stage = $1", {num(stage)}).i64(0, 0);
}

// False means the code is already in use and its challenge was left unchanged.
bool PostgresStorage::addChallenge(const std::string& code, std::int64_t runId, std::int64_t now) {
    Lease l(*this);
    return l.run("INSERT INTO challenges (code, run_id, created_at) VALUES ($1, $2, $3) "
                 "ON CONFLICT (code) DO NOTHING",
                 {txt(code), num(runId), num(now)})
               .changed() == 1;
}

std::optional<std::int64_t> PostgresStorage::challengeRun(const std::string& code) {
    Lease l(*this);
    Result r = l.run("SELECT run_id FROM challenges WHERE code = $1", {txt(code)});
    if (r.rows() == 0) return std::nullopt;
    return r.i64(0, 0);
}

// An event is stored once per player and id, so a batch can be sent again: of 3 lines with 1
// already stored, 2 are counted.
int PostgresStorage::addEvents(std::int64_t playerId, const std::vector<EventLine>& lines,
                               const std::string& day, std::int64_t now) {
    Lease l(*this);
    l.begin();
    int added = 0;
    for (const EventLine& e : lines)
        added +=
            l.run("INSERT INTO events (player_id, id, line, clear_stage, day, received_at) "
                  "VALUES ($1, $2, $3, $4, $5, $6) ON CONFLICT (player_id, id) DO NOTHING",
                  {num(playerId), txt(e.id), txt(e.line), num(e.clearStage), txt(day), num(now)})
                .changed();
    l.commit();
    return added;
}

// fromDay itself is included. A day or stage without clears has no entry, not a zero.
std::vector<DayCount> PostgresStorage::clearsPerDay(const std::string& fromDay) {
    Lease l(*this);
    Result r = l.run("SELECT day, clear_stage, count(*) FROM events WHERE clear_stage > 0 AND "
                     "day >= $1 GROUP BY day, clear_stage ORDER BY day, clear_stage",
                     {txt(fromDay)});
    std::vector<DayCount> out;
    for (int i = 0; i < r.rows(); ++i)
        out.push_back(DayCount{r.text(i, 0), static_cast<int>(r.i64(i, 1)), r.i64(i, 2)});
    return out;
}

// A database that cannot be reached shows as a StorageDown exception, not as false.
bool PostgresStorage::ping() {
    Lease l(*this);
    return l.run("SELECT 1").rows() == 1;
}
