#!/usr/bin/env bash
# Plays every level run with the autopilot and writes the summary table (mode, level, mission,
# time to win, distance) to build/levels.md; exit status 1 when a run was not won.
set -euo pipefail
cd "$(dirname "$0")/.."
[ -x build/busgame ] || bash scripts/build.sh
kind() {
  case "$1 $2" in
    "1 1" | "1 2" | "2 1" | "2 3") echo "route" ;;
    "1 3" | "2 2" | "2 4") echo "passengers" ;;
    "1 4") echo "hotel" ;;
    "1 5") echo "traffic stop" ;;
    "2 5") echo "race" ;;
    *)
      # An arcade track with ramps is a stunt track; one with only hurdles and hazards, a hurdle track.
      if grep -Eq "^$2 +[a-z]+ +[0-9.]+ +:.* U[0-9]" tools/gentracks.txt; then echo "stunt track"; else echo "hurdle track"; fi
      ;;
  esac
}
out=build/levels.md
failed=0
{
  echo "| mode | level | mission | result | time (s) | distance (m) |"
  echo "|---|---|---|---|---|---|"
} >"$out"
runs=()
for l in 1 2 3 4 5; do runs+=("1 $l"); done
for l in 1 2 3 4 5; do runs+=("2 $l"); done
for l in $(seq 1 20); do runs+=("3 $l"); done
for r in "${runs[@]}"; do
  set -- $r
  last=$(BUSGAME_STORE= SDL_AUDIODRIVER=dummy build/busgame --autopilot "$1" "$2" 2>/dev/null | tail -n1 || true)
  if [[ $last =~ won\ in\ ([0-9.]+)\ s,\ ([0-9]+)\ m ]]; then
    echo "| $1 | $2 | $(kind "$1" "$2") | won | ${BASH_REMATCH[1]} | ${BASH_REMATCH[2]} |" >>"$out"
  else
    echo "| $1 | $2 | $(kind "$1" "$2") | ${last#*s } | | |" >>"$out"
    failed=1
  fi
done
cat "$out"
exit $failed
