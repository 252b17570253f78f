#!/usr/bin/env bash
# Installs what is missing, builds the game for browsers and serves it on
# http://127.0.0.1:8080/ (PORT=... for another port), sending each file's
# precompressed copy to a browser that takes it.
# Usage: scripts/web.sh [--build-only] [--host ADDR]
#   --host ADDR  listen on ADDR instead of 127.0.0.1 (0.0.0.0: every network of
#                this machine, to reach it from a phone on the same network)
set -euo pipefail
cd "$(dirname "$0")/.."
usage() {
    echo "usage: scripts/web.sh [--build-only] [--host ADDR]" >&2
    exit 2
}
build_only=0
host=127.0.0.1
while [ $# -gt 0 ]; do
    case "$1" in
    --build-only) build_only=1 ;;
    --host)
        [ $# -ge 2 ] && [ -n "$2" ] || usage
        host=$2
        shift
        ;;
    --host=?*) host=${1#--host=} ;;
    *) usage ;;
    esac
    shift
done
case "$host" in
*[!0-9A-Za-z.:-]*)
    echo "scripts/web.sh: --host '$host' is not an address" >&2
    exit 2
    ;;
esac

bash scripts/install-deps.sh
bash scripts/web-deps.sh
cmake --preset web >/dev/null
cmake --build --preset web --target quorvane
site=build/web/site
for f in index.html index.js index.wasm index.data; do
    br=-
    [ -f "$site/$f.br" ] && br=$(stat -c %s "$site/$f.br")
    printf '%-11s %9d bytes, %9d gzipped, %9s brotli\n' "$f" "$(stat -c %s "$site/$f")" \
        "$(stat -c %s "$site/$f.gz")" "$br"
done
[ "$build_only" = 1 ] && exit 0

port=${PORT:-8080}
if [ "$host" = 127.0.0.1 ] || [ "$host" = localhost ]; then
    echo "Quorvane for browsers: http://$host:$port/   (Ctrl+C stops the server)"
else
    echo "Quorvane for browsers on $host port $port: open http://<this machine's address>:$port/ on the phone"
    echo "  (this machine's addresses: $(hostname -I 2>/dev/null || echo unknown); Ctrl+C stops the server)"
    echo "  Over plain http from another machine the offline copy is off: browsers keep it only for https or localhost."
fi
exec python3 scripts/web-serve.py "$site" --host "$host" --port "$port"
