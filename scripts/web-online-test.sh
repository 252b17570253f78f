#!/usr/bin/env bash
# The browser tests of the game with the race server (tests/web/online.cjs):
# builds the web version and the server (the debug build's), then plays the
# online flow in headless chromium as portrait phones with touch against a
# real quorvane-server on SQLite, started on a free port of 127.0.0.1 with a
# state folder of its own. About three minutes, most of it three clears of
# stage 1 played in chromium.
# Usage: scripts/web-online-test.sh [--shots docs/screenshots]   (online-*.png there)
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/web.sh --build-only
cmake --preset debug >/dev/null
cmake --build --preset debug --target quorvane-server
bash scripts/playwright-deps.sh
node tests/web/online.cjs --server-bin build/debug/server/quorvane-server "$@"
