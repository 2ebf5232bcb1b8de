#!/usr/bin/env bash
# Configures and builds everything into build/ (or $BUSGAME_BUILD_DIR), warnings as errors.
# BUSGAME_BUILD_TYPE picks the build type (RelWithDebInfo by default).
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
dir="${BUSGAME_BUILD_DIR:-build}"
cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="${BUSGAME_BUILD_TYPE:-RelWithDebInfo}" -DBUSGAME_WERROR=ON \
  "$@" >/dev/null
cmake --build "$dir" -j"${BUSGAME_JOBS:-$(nproc)}"
