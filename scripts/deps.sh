#!/usr/bin/env bash
# Installs the Debian packages the game needs, only those that are missing (Clang and its
# sanitizer runtimes for scripts/sanitize.sh and the warning checks, clang-format for
# scripts/check-format.sh).
set -euo pipefail
packages=(build-essential cmake pkg-config libsdl2-dev libgl-dev libgl1-mesa-dri libglx-mesa0
  libegl-dev libegl-mesa0 libgles-dev libimgui-dev libstb-dev libbullet-dev libsqlite3-dev
  librecast-dev nlohmann-json3-dev libsimdjson-dev libglm-dev libgtest-dev libgmock-dev libbenchmark-dev xvfb xauth
  fonts-dejavu-core clang libclang-rt-14-dev clang-format)
missing=()
for p in "${packages[@]}"; do
  dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
done
if [ ${#missing[@]} -eq 0 ]; then
  exit 0
fi
echo "installing: ${missing[*]}"
sudo=""
if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
export DEBIAN_FRONTEND=noninteractive
$sudo apt-get update -qq
$sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
