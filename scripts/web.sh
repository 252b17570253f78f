#!/usr/bin/env bash
# Installs what is missing, builds the game for browsers and serves it on
# http://127.0.0.1:8080/ (PORT=... for another port) with a plain static server.
# Usage: scripts/web.sh [--build-only]
set -euo pipefail
cd "$(dirname "$0")/.."
build_only=0
case "${1:-}" in
"") ;;
--build-only) build_only=1 ;;
*)
    echo "usage: scripts/web.sh [--build-only]" >&2
    exit 2
    ;;
esac

bash scripts/install-deps.sh
bash scripts/web-deps.sh
cmake --preset web >/dev/null
cmake --build --preset web --target quorvane
site=build/web/site
for f in index.html index.js index.wasm index.data; do
    printf '%-11s %9d bytes, %9d gzipped\n' "$f" "$(stat -c %s "$site/$f")" "$(gzip -9c "$site/$f" | wc -c)"
done
[ "$build_only" = 1 ] && exit 0

port=${PORT:-8080}
echo "Quorvane for browsers: http://127.0.0.1:$port/   (Ctrl+C stops the server)"
exec python3 -m http.server "$port" --bind 127.0.0.1 --directory "$site"
