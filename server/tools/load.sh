#!/usr/bin/env bash
# The race server under load on 127.0.0.1: builds the release server, the game
# and the load program, records the runs to send with the game's headless
# runner, then for SQLite (one server) and PostgreSQL (1, 2 and 4 servers on
# one database, in a throw-away cluster) prints three lines each (see
# ServerLoad.cpp): verification alone (8 long runs a worker), K clients for S
# seconds back to back, and the same clients with 20 ms between their requests.
# Bounded: every server and the cluster are stopped at the end.
# Usage: server/tools/load.sh [--clients K] [--seconds S] [--workers W]
#   (W verification workers per server; defaults 200 clients, 10 s, 2 workers)
set -euo pipefail
cd "$(dirname "$0")/../.."
clients=200
seconds=10
workers=2
while [ $# -gt 0 ]; do
    case "$1" in
    --clients) clients=$2; shift 2 ;;
    --seconds) seconds=$2; shift 2 ;;
    --workers) workers=$2; shift 2 ;;
    *) echo "usage: server/tools/load.sh [--clients K] [--seconds S] [--workers W]" >&2; exit 2 ;;
    esac
done

bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target quorvane quorvane-server qv_server_load
bin=build/release
work=$(mktemp -d /tmp/qv-load.XXXXXX)
pids=()
cleanup() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    bash server/tests/pg-cluster.sh stop "$work/pg.state" >/dev/null 2>&1 || true
    rm -rf "$work"
}
trap cleanup EXIT

bash server/tests/record-replays.sh "$bin/app/quorvane" "$work/runs" >/dev/null

# Starts a server with the given arguments; its port in $port.
start_server() {
    local log="$work/server-${#pids[@]}.log"
    "$bin/server/quorvane-server" --port 0 --workers "$workers" --no-rate-limits --queue 2000 \
        "$@" >"$log" 2>&1 &
    pids+=($!)
    for _ in $(seq 100); do
        port=$(sed -n 's|.*listening on http://127.0.0.1:\([0-9]*\)/.*|\1|p' "$log")
        [ -n "$port" ] && return 0
        sleep 0.1
    done
    echo "load: a server did not start:" >&2
    cat "$log" >&2
    exit 1
}
stop_servers() {
    for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done
    wait 2>/dev/null || true
    pids=()
}
load() { # label ports servers
    local l=$bin/server/tools/qv_server_load
    # Verification alone first, on an empty queue.
    "$l" --label "$1, verify only" --ports "$2" --verify $((8 * workers * $3)) --seconds 120 \
        --runs "$work/runs" || true
    "$l" --label "$1" --ports "$2" --clients "$clients" --seconds "$seconds" --runs "$work/runs" || true
    "$l" --label "$1, 20 ms think" --ports "$2" --clients "$clients" --seconds "$seconds" \
        --think 20 --runs "$work/runs" || true
}

echo "$clients clients, $seconds s each, $workers verification workers per server, $(nproc) cores"
start_server --state "$work/sqlite"
load "SQLite" "$port" 1
stop_servers

bash server/tests/pg-cluster.sh start "$work/pg.state" >/dev/null
url=$(sed -n 2p "$work/pg.state")
for n in 1 2 4; do
    db="load_$n"
    psql "$url" -qc "CREATE DATABASE $db" >/dev/null
    ports=""
    for _ in $(seq "$n"); do
        start_server --db "${url%/*}/$db"
        ports="${ports:+$ports,}$port"
    done
    load "PostgreSQL" "$ports" "$n"
    stop_servers
done
