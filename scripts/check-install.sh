#!/usr/bin/env bash
# Installs a build into a scratch prefix and starts the installed game from there, with the
# source tree out of reach: it must find its scenes, configuration and sounds in
# <prefix>/share/busgame, and the menu entry and icon must be in place.
#   scripts/check-install.sh BUILD_DIR
set -euo pipefail
build=${1:?usage: check-install.sh BUILD_DIR}
prefix=$(mktemp -d)
trap 'rm -rf "$prefix"' EXIT
cmake --install "$build" --prefix "$prefix" >/dev/null
for f in bin/busgame share/busgame/scenes/build.json share/busgame/config/game.json \
         share/busgame/sounds/engine.wav share/applications/busgame.desktop \
         share/icons/hicolor/scalable/apps/busgame.svg; do
  [ -e "$prefix/$f" ] || { echo "not installed: $f"; exit 1; }
done
if command -v desktop-file-validate >/dev/null; then desktop-file-validate "$prefix/share/applications/busgame.desktop"; fi
cat >"$prefix/smoke.json" <<'JSON'
[{"clearStore": true}, {"load": "MainMenu"}, {"expect": {"scene": "MainMenu"}},
 {"press": "Canvas/MainMenuButtons/Play"}, {"frames": 1}, {"expect": {"scene": "ModeSelection"}}]
JSON
out=$(cd / && BUSGAME_CONFIG= "$prefix/bin/busgame" --headless --verbose --scenario "$prefix/smoke.json" 2>&1)
echo "$out" | tail -3
echo "$out" | grep -q "scenes from $prefix/bin/../share/busgame/scenes\|scenes from $prefix/share/busgame/scenes" ||
  { echo "the installed game did not read its own scenes"; exit 1; }
echo "$out" | grep -q "2 passed, 0 failed"
