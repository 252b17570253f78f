#!/usr/bin/env bash
# Finishes the linked page in SITE: the packager's random package id in
# index.js becomes one made from the packed data (two builds of one commit give
# the same bytes), index.js gets short local names (web/minify-js.cjs), and
# every file the page loads gets precompressed copies beside it (.gz, and .br
# when brotli is there) for the server to send to a browser that takes them.
# Usage: web/finish-site.sh SITE
set -euo pipefail
site=$1
js=$site/index.js
sum=$(sha256sum "$site/index.data" | cut -c1-32)
id="${sum:0:8}-${sum:8:4}-${sum:12:4}-${sum:16:4}-${sum:20:12}"
sed -i -E "s/\"package_uuid\": *\"[0-9a-f-]+\"/\"package_uuid\":\"$id\"/" "$js"
grep -q "\"package_uuid\":\"$id\"" "$js" || {
    echo "finish-site: no package id found in $js" >&2
    exit 1
}
NODE_PATH=${NODE_PATH:-/usr/share/nodejs} node "$(dirname "$0")/minify-js.cjs" "$js"
for f in index.html index.js index.wasm index.data sw.js manifest.webmanifest icon.svg; do
    [ -f "$site/$f" ] || continue
    gzip -9nc "$site/$f" >"$site/$f.gz.tmp" && mv "$site/$f.gz.tmp" "$site/$f.gz"
    if command -v brotli >/dev/null 2>&1; then
        brotli -f -q 11 -c "$site/$f" >"$site/$f.br.tmp" && mv "$site/$f.br.tmp" "$site/$f.br"
    else
        rm -f "$site/$f.br"
    fi
done
