#!/usr/bin/env bash
# Every C++ file git tracks is formatted as .clang-format says: lists the files that are not
# and exits 1. With --fix, formats them instead and lists what it changed.
# BUSGAME_CLANG_FORMAT names another clang-format (the project formats with Debian 12's, 14).
set -euo pipefail
cd "$(dirname "$0")/.."
cf="${BUSGAME_CLANG_FORMAT:-clang-format}"
if ! command -v "$cf" > /dev/null; then
  echo "check-format: $cf not found (apt-get install clang-format)" >&2
  exit 2
fi
# Only what git tracks: build folders and files of one's own stay out of it.
mapfile -d '' files < <(git ls-files -z '*.cpp' '*.h')
# One line per drifted file (short writes, so parallel runs do not mix them).
drifted=$(printf '%s\0' "${files[@]}" |
  CF="$cf" xargs -0 -n 20 -P "$(nproc)" sh -c 'for f; do "$CF" --dry-run -Werror "$f" > /dev/null 2>&1 || echo "$f"; done' _ |
  sort)
if [ -z "$drifted" ]; then
  echo "check-format: ${#files[@]} files formatted as .clang-format says"
  exit 0
fi
if [ "${1:-}" = "--fix" ]; then
  printf '%s\n' "$drifted" | xargs "$cf" -i
  printf 'format: %s\n' $drifted
  exit 0
fi
echo "check-format: not formatted as .clang-format says (bash scripts/check-format.sh --fix):"
printf '  %s\n' $drifted
exit 1
