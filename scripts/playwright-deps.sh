#!/usr/bin/env bash
# Installs playwright-core for the browser tests (tests/web) as
# tests/web/package-lock.json pins it, unless that version is there already.
set -euo pipefail
cd "$(dirname "$0")/.."
want=$(node -p "require('./tests/web/package.json').dependencies['playwright-core']")
have=$(node -p "try { require('./tests/web/node_modules/playwright-core/package.json').version } catch (e) { '' }")
if [ "$want" != "$have" ]; then
    (cd tests/web && npm ci --no-audit --no-fund)
fi
