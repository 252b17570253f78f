#!/usr/bin/env bash
# Builds the web version and runs the browser tests (tests/web) in headless
# chromium as a portrait phone with touch. Installs what is missing first,
# playwright-core as tests/web/package-lock.json pins it.
# Usage: scripts/web-test.sh [--shots]   (--shots: docs/screenshots/web-*.png)
#        PORT=N picks the test server's port (default 8091).
set -euo pipefail
cd "$(dirname "$0")/.."
shots=()
case "${1:-}" in
"") ;;
--shots) shots=(--shots "$PWD/docs/screenshots") ;;
*)
    echo "usage: scripts/web-test.sh [--shots]" >&2
    exit 2
    ;;
esac

bash scripts/web.sh --build-only
bash scripts/playwright-deps.sh
node tests/web/run.cjs --port "${PORT:-8091}" "${shots[@]}"
