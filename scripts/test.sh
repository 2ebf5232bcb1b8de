#!/usr/bin/env bash
# Installs what is missing, builds, and runs every test (unit tests and scenarios).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/build.sh
cd "${BUSGAME_BUILD_DIR:-build}"
ctest --output-on-failure -j"${BUSGAME_JOBS:-$(nproc)}" --timeout 600
