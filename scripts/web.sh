#!/usr/bin/env bash
# The game in a browser (and so on a phone): builds it as WebAssembly into build-web/.
#
#   bash scripts/web.sh          build (the libraries once, then the game) into build-web/site
#   bash scripts/web.sh serve    build, then serve build-web/site on http://127.0.0.1:8080/
#   bash scripts/web.sh test     build, then play it in headless Chromium at a phone's size
#
# SDL2, Bullet, SQLite, Dear ImGui and stb come from Debian's source packages, fetched with
# apt into a folder of this script's own (the system's apt lists stay as they are) and built
# with Debian's Emscripten. Emscripten's "ports" download from the internet and are not used.
set -euo pipefail
cd "$(dirname "$0")/.."
root=$PWD
out=$root/build-web
jobs=${BUSGAME_JOBS:-$(nproc)}
export NODE_PATH=/usr/share/nodejs   # Debian's emcc finds acorn only there

need_packages() {
  local missing=()
  for p in "$@"; do
    dpkg-query -W -f='${Status}' "$p" 2>/dev/null | grep -q "install ok installed" || missing+=("$p")
  done
  [ ${#missing[@]} -eq 0 ] && return 0
  echo "installing: ${missing[*]}"
  local sudo=""
  if [ "$(id -u)" -ne 0 ]; then sudo="sudo"; fi
  export DEBIAN_FRONTEND=noninteractive
  $sudo apt-get update -qq
  $sudo apt-get install -y -qq --no-install-recommends "${missing[@]}"
}

fetch_sources() {
  local apt=$out/apt
  mkdir -p "$apt/lists/partial" "$apt/sources.list.d" "$out/src"
  : >"$apt/empty.list"
  local suite
  suite=$(. /etc/os-release && echo "${VERSION_CODENAME:-bookworm}")
  echo "deb-src http://deb.debian.org/debian $suite main" >"$apt/sources.list.d/sources.list"
  local opts=(-o "Dir::Etc::SourceList=$apt/empty.list" -o "Dir::Etc::SourceParts=$apt/sources.list.d"
    -o "Dir::State::Lists=$apt/lists" -o "Dir::Cache=$apt/cache" -o "APT::Sandbox::User=root")
  local want=()
  for p in libsdl2 bullet sqlite3 imgui libstb; do
    ls "$out/src/${p}"_*.orig.tar.* >/dev/null 2>&1 || want+=("$p")
  done
  if [ ${#want[@]} -gt 0 ]; then
    apt-get "${opts[@]}" update -qq
    (cd "$out/src" && apt-get "${opts[@]}" source --download-only "${want[@]}")
  fi
  for t in "$out"/src/*.orig.tar.*; do
    case $t in *.asc | *.unpacked) continue ;; esac
    local stamp=$t.unpacked
    [ -e "$stamp" ] || { tar -C "$out/src" -xf "$t" && touch "$stamp"; }
  done
}

srcdir() { find "$out/src" -maxdepth 1 -type d -name "$1" | head -n1; }

build_libraries() {
  local deps=$out/deps obj=$out/obj
  mkdir -p "$deps/include" "$deps/lib" "$obj"
  if [ ! -e "$deps/lib/libSDL2.a" ]; then
    emcmake cmake -S "$(srcdir 'SDL2-*')" -B "$obj/sdl2" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" \
      -DSDL_SHARED=OFF -DSDL_STATIC=ON -DSDL_TEST=OFF >/dev/null
    cmake --build "$obj/sdl2" -j"$jobs" >/dev/null
    cmake --install "$obj/sdl2" >/dev/null
  fi
  if [ ! -e "$deps/lib/libBulletDynamics.a" ]; then
    emcmake cmake -S "$(srcdir 'bullet3-*')" -B "$obj/bullet" -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$deps" \
      -DBUILD_SHARED_LIBS=OFF -DBUILD_BULLET2_DEMOS=OFF -DBUILD_CPU_DEMOS=OFF -DBUILD_OPENGL3_DEMOS=OFF \
      -DBUILD_EXTRAS=OFF -DBUILD_UNIT_TESTS=OFF -DBUILD_PYBULLET=OFF -DBUILD_BULLET3=OFF -DINSTALL_LIBS=ON \
      -DUSE_GRAPHICAL_BENCHMARK=OFF >/dev/null
    cmake --build "$obj/bullet" -j"$jobs" --target BulletDynamics BulletCollision LinearMath >/dev/null
    # Only the three libraries the game links are built, so they and the headers are copied
    # by hand rather than by Bullet's install step, which wants every target.
    for l in BulletDynamics BulletCollision LinearMath; do
      cp "$(find "$obj/bullet" -name "lib$l.a" | head -n1)" "$deps/lib/"
    done
    mkdir -p "$deps/include/bullet"
    (cd "$(srcdir 'bullet3-*')/src" && find . -name '*.h' -exec cp --parents {} "$deps/include/bullet/" \;)
  fi
  if [ ! -e "$deps/lib/libsqlite3.a" ]; then
    # Debian's source is the full tree: its own build makes the one-file amalgamation.
    mkdir -p "$obj/sqlite"
    (cd "$obj/sqlite" && "$(srcdir 'sqlite3-*')/configure" >/dev/null && make sqlite3.c >/dev/null)
    cp "$obj/sqlite/sqlite3.h" "$deps/include/"
    emcc -O2 -DSQLITE_OMIT_LOAD_EXTENSION -DSQLITE_THREADSAFE=0 -c "$obj/sqlite/sqlite3.c" -o "$obj/sqlite/sqlite3.o"
    emar rcs "$deps/lib/libsqlite3.a" "$obj/sqlite/sqlite3.o"
  fi
  if [ ! -e "$deps/lib/libimgui.a" ]; then
    local im
    im=$(srcdir 'imgui-*')
    mkdir -p "$obj/imgui" "$deps/include/imgui/backends"
    for f in imgui imgui_draw imgui_tables imgui_widgets imgui_demo; do
      emcc -O2 -c "$im/$f.cpp" -o "$obj/imgui/$f.o" -I"$im"
    done
    for f in imgui_impl_sdl imgui_impl_opengl3; do
      emcc -O2 -c "$im/backends/$f.cpp" -o "$obj/imgui/$f.o" -I"$im" -I"$deps/include/SDL2" -I"$deps/include"
    done
    emar rcs "$deps/lib/libimgui.a" "$obj"/imgui/*.o
    cp "$im"/*.h "$deps/include/imgui/"
    cp "$im"/backends/imgui_impl_sdl.h "$im"/backends/imgui_impl_opengl3*.h "$deps/include/imgui/backends/"
  fi
  if [ ! -e "$deps/lib/libstb.a" ]; then
    local stb
    stb=$(srcdir 'libstb-*')
    mkdir -p "$obj/stb" "$deps/include/stb"
    cp "$stb/stb_image.h" "$stb/stb_image_write.h" "$stb/stb_truetype.h" "$deps/include/stb/"
    printf '#define STB_IMAGE_IMPLEMENTATION\n#include "stb_image.h"\n#define STB_IMAGE_WRITE_IMPLEMENTATION\n#include "stb_image_write.h"\n' >"$obj/stb/stb.c"
    emcc -O2 -c "$obj/stb/stb.c" -I"$deps/include/stb" -o "$obj/stb/stb.o"
    emar rcs "$deps/lib/libstb.a" "$obj/stb/stb.o"
  fi
  # Header-only libraries are the same for every target: Debian's own copies.
  [ -d "$deps/include/nlohmann" ] || cp -r /usr/include/nlohmann "$deps/include/"
  [ -d "$deps/include/glm" ] || cp -r /usr/include/glm "$deps/include/"
}

build_game() {
  cmake -S "$root" -B "$out/game" -DCMAKE_BUILD_TYPE=Release \
    -DCMAKE_TOOLCHAIN_FILE=/usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake \
    -DCMAKE_CROSSCOMPILING_EMULATOR="$(command -v node)" -DBUSGAME_WEB_DEPS="$out/deps" >/dev/null
  cmake --build "$out/game" -j"$jobs" --target busgame
  rm -rf "$out/site"
  mkdir -p "$out/site"
  cp "$out/game/busgame.html" "$out/site/index.html"
  cp "$out/game/busgame.js" "$out/game/busgame.wasm" "$out/game/busgame.data" "$out/site/"
  node "$root/web/site.mjs" "$out/site"
}

need_packages emscripten node-acorn nodejs ca-certificates xz-utils tcl make gcc cmake
mode=${1:-build}
case $mode in
  build | serve | test) ;;
  *)
    echo "usage: bash scripts/web.sh [build|serve|test]" >&2
    exit 2
    ;;
esac
fetch_sources
build_libraries
build_game
case $mode in
  serve) exec node "$root/web/serve.mjs" "$out/site" "${PORT:-8080}" ;;
  test)
    need_packages chromium chromium-driver
    exec node "$root/web/test.mjs" "$out/site"
    ;;
esac
