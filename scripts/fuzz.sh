#!/usr/bin/env bash
# Runs each libFuzzer target of a sanitizer build (scripts/sanitize.sh) for
# $BUSGAME_FUZZ_SECONDS seconds (25 by default; 0 skips), starting from its seeds. What a run
# finds is kept as crash-*/leak-*/timeout-* in <build>/fuzz/<target>/ and fails the script.
set -euo pipefail
cd "$(dirname "$0")/.."
dir="${1:-build-asan}"
seconds="${BUSGAME_FUZZ_SECONDS:-25}"
list="$dir/fuzzers.txt"
if [ "$seconds" = 0 ]; then exit 0; fi
if [ ! -f "$list" ]; then
  echo "no fuzz targets in $dir (they need Clang and -DBUSGAME_FUZZ=ON)"
  exit 0
fi
export ASAN_OPTIONS="${ASAN_OPTIONS:-detect_leaks=1}"
export UBSAN_OPTIONS="${UBSAN_OPTIONS:-print_stacktrace=1:halt_on_error=1}"
export BUSGAME_STORE= SDL_AUDIODRIVER=dummy
failed=0
while read -r name seeds; do
  [ -n "$name" ] || continue
  work="$dir/fuzz/$name"
  mkdir -p "$work/corpus"
  echo "== fuzzing $name for ${seconds}s"
  # New inputs go to the first folder (the build's own); the seeds are only read.
  # shellcheck disable=SC2086
  if ! "$dir/tests/fuzz/$name" -max_total_time="$seconds" -timeout=10 -rss_limit_mb=2048 -max_len=65536 \
    -print_final_stats=1 -artifact_prefix="$work/" "$work/corpus" $seeds >"$work/log.txt" 2>&1; then
    echo "$name found a fault; the input is in $work/, the report in $work/log.txt:"
    tail -n 40 "$work/log.txt"
    failed=1
  else
    grep -E '^stat::number_of_executed_units|^#[0-9]+.*DONE' "$work/log.txt" | tail -n 2 || true
  fi
done <"$list"
exit "$failed"
