#!/usr/bin/env bash
# Builds everything with Clang, AddressSanitizer and UndefinedBehaviorSanitizer into
# build-asan/ (or $BUSGAME_SANITIZE_DIR), runs every test there, then each libFuzzer target for
# a short while (scripts/fuzz.sh). Kept lean for a small CI machine: no benchmarks, -O1, line
# tables only for the reports' stack traces.
set -euo pipefail
cd "$(dirname "$0")/.."
bash scripts/deps.sh
dir="${BUSGAME_SANITIZE_DIR:-build-asan}"
jobs="${BUSGAME_JOBS:-$(nproc)}"
extra=()
if command -v ccache >/dev/null; then extra+=(-DCMAKE_CXX_COMPILER_LAUNCHER=ccache); fi
CXX=clang++ CC=clang cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE=Debug -DCMAKE_CXX_FLAGS_DEBUG="-O1 -gline-tables-only" \
  -DBUSGAME_SANITIZE=address,undefined -DBUSGAME_FUZZ=ON -DBUSGAME_BENCH=OFF -DBUSGAME_WERROR=ON "${extra[@]}" >/dev/null
cmake --build "$dir" -j"$jobs"
# A leak, an overflow or undefined behaviour fails the test that ran into it, with a stack.
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1:abort_on_error=0:strict_string_checks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
# The autopilot's whole-level drives (about 15 s each with the sanitizers) are left to the
# normal build, to keep this within a small CI machine's time; BUSGAME_SANITIZE_EXCLUDE=""
# runs them too.
exclude="${BUSGAME_SANITIZE_EXCLUDE-^autopilot\.}"
(cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 900 ${exclude:+-E "$exclude"})
bash scripts/fuzz.sh "$dir"
