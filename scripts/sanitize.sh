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
# The scenario files run with the unit tests. The autopilot's whole-level drives take 15-50 s
# each here: all thirty run where there are cores for them (8 or more), while a small CI
# machine runs one level of each kind (a route, the hotel walk, the traffic stop on foot,
# traffic, the race, the first and last stunt tracks), which keeps .ci/run well inside its
# time on 2 cores. BUSGAME_SANITIZE_AUTOPILOT=all, some or none chooses; BUSGAME_SANITIZE_EXCLUDE
# leaves out more tests by name.
autopilot="${BUSGAME_SANITIZE_AUTOPILOT:-$([ "$jobs" -ge 8 ] && echo all || echo some)}"
exclude="^autopilot\.${BUSGAME_SANITIZE_EXCLUDE:+|$BUSGAME_SANITIZE_EXCLUDE}"
(cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 900 -E "$exclude")
case "$autopilot" in
  # The windowed run is left out: the GL driver it loads keeps allocations LeakSanitizer
  # cannot see freed once the driver is unloaded, which say nothing of the game.
  all) runs='^autopilot\.mode' ;;
  some) runs='^autopilot\.mode(1\.level(1|4|5)|2\.level(1|5)|3\.level(1|20))$' ;;
  none) runs='' ;;
  *) echo "BUSGAME_SANITIZE_AUTOPILOT must be all, some or none, not '$autopilot'" >&2; exit 2 ;;
esac
if [ -n "$runs" ]; then
  echo "== autopilot runs under the sanitizers ($autopilot)"
  (cd "$dir" && ctest --output-on-failure -j"$jobs" --timeout 900 -R "$runs" ${BUSGAME_SANITIZE_EXCLUDE:+-E "$BUSGAME_SANITIZE_EXCLUDE"})
fi
bash scripts/fuzz.sh "$dir"
