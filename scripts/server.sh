#!/usr/bin/env bash
# Installs what is missing, builds the game for browsers and the race server,
# and starts the server on http://127.0.0.1:8080/ with SQLite: the game's page
# and the API on one origin. Extra arguments go to the server (for example
# --port 8090, --db postgresql://..., --tls-cert/--tls-key).
# Usage: scripts/server.sh [--build-only] [server options...]
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
if [ "${1:-}" = "--build-only" ]; then
    build_only=1
    shift
fi

bash scripts/web.sh --build-only
cmake --preset release >/dev/null
cmake --build --preset release --target quorvane-server
[ "$build_only" = 1 ] && exit 0
exec ./build/release/server/quorvane-server --site build/web/site "$@"
