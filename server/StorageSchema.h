#pragma once
// The tables both backends keep, as a list of migrations: step i brings a
// database from version i to i + 1, and schema_version holds the version a
// database is at. A server creates a new database and brings an older one up
// to date before it answers anything; a database newer than the server knows
// is refused.
//
//   players    id, name, salt, token_hash (SHA-256 of salt and secret), created_at
//   runs       id, player_id, digest (unique: a replay is one run), replay,
//              state (0 queued, 1 verified, 2 refused), stage, time, reason,
//              ghost, verdicts (how many verdicts were stored: 1 once done),
//              created_at, verified_at
//   jobs       run_id, worker, claimed_at: runs waiting for their verdict
//   bests      stage, player_id, time, run_id: each player's best per stage,
//              indexed by (stage, time, run_id) for the lists
//   challenges code, run_id, created_at
//   events     player_id, id (unique per player), line, clear_stage, day, received_at
#include <string>
#include <vector>

enum class SqlDialect { Sqlite, Postgres };

// The statements of each migration step, in order.
std::vector<std::vector<std::string>> storageMigrations(SqlDialect dialect);
