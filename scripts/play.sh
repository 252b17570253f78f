#!/usr/bin/env bash
# Installs what is missing, builds the release game and starts it.
# Extra arguments go to the game (for example --headless, --stage 2).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/install-deps.sh
cmake --preset release >/dev/null
cmake --build --preset release --target quorvane
exec ./build/release/app/quorvane "$@"
