/*
 * Builds the SQL that creates the tables and indexes, with one text for both databases: the
 * dialect picks four column types, which are spliced into otherwise equal statements. Nothing is
 * run here; the caller gets the statements grouped by migration step.
 */
#include "server/StorageSchema.h"

std::vector<std::vector<std::string>> storageMigrations(SqlDialect d) {
    const bool pg = d == SqlDialect::Postgres;
    // Both forms let the database assign the id: SQLite makes such a column an alias of the rowid,
    // Postgres draws from a sequence.
    const std::string id = pg ? "BIGSERIAL PRIMARY KEY" : "INTEGER PRIMARY KEY";
    const std::string blob = pg ? "BYTEA" : "BLOB";
    // Postgres INTEGER has 32 bits, while SQLite's holds 64, enough for the std::int64_t ids and
    // times.
    const std::string big = pg ? "BIGINT" : "INTEGER";
    const std::string real = pg ? "DOUBLE PRECISION" : "REAL";
    // A schema change belongs in a new step at the end, since a database already at version 1 does
    // not run the first step again. Within a step the order matters too: a table comes after those
    // it REFERENCES.
    return {
        {
            "CREATE TABLE players (id " + id + ", name TEXT NOT NULL, salt " + blob +
                " NOT NULL, token_hash " + blob + " NOT NULL, created_at " + big + " NOT NULL)",
            "CREATE TABLE runs (id " + id + ", player_id " + big +
                " NOT NULL REFERENCES players(id), digest TEXT NOT NULL UNIQUE, replay " + blob +
                " NOT NULL, state INTEGER NOT NULL DEFAULT 0, stage INTEGER NOT NULL DEFAULT 0, "
                "time " +
                real + " NOT NULL DEFAULT 0, reason TEXT NOT NULL DEFAULT '', ghost " + blob +
                ", verdicts INTEGER NOT NULL DEFAULT 0, created_at " + big +
                " NOT NULL, verified_at " + big + ")",
            "CREATE INDEX runs_player ON runs (player_id)",
            "CREATE TABLE jobs (run_id " + big +
                " PRIMARY KEY REFERENCES runs(id), worker TEXT, claimed_at " + big + ")",
            "CREATE TABLE bests (stage INTEGER NOT NULL, player_id " + big +
                " NOT NULL REFERENCES players(id), time " + real + " NOT NULL, run_id " + big +
                " NOT NULL REFERENCES runs(id), PRIMARY KEY (stage, player_id))",
            "CREATE INDEX bests_rank ON bests (stage, time, run_id)",
            "CREATE TABLE challenges (code TEXT PRIMARY KEY, run_id " + big +
                " NOT NULL REFERENCES runs(id), created_at " + big + " NOT NULL)",
            "CREATE TABLE events (player_id " + big +
                " NOT NULL, id TEXT NOT NULL, line TEXT NOT NULL, clear_stage INTEGER NOT NULL, "
                "day TEXT NOT NULL, received_at " +
                big + " NOT NULL, PRIMARY KEY (player_id, id))",
            "CREATE INDEX events_clears ON events (day, clear_stage) WHERE clear_stage > 0",
        },
    };
}
