#!/usr/bin/env bash
# Installs what is missing, builds and runs the whole test suite with CTest.
# Usage: scripts/test.sh [preset]   (debug by default; asan for the sanitizer run)
set -euo pipefail
cd "$(dirname "$0")/.."
preset="${1:-debug}"
bash scripts/install-deps.sh
cmake --preset "$preset" >/dev/null
cmake --build --preset "$preset"
ctest --preset "$preset"
