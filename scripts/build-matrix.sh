#!/usr/bin/env bash
# Builds every build type with every compiler we support, warnings as errors, each into
# build-<compiler>-<type>/. Arguments narrow it down: `scripts/build-matrix.sh clang Release`.
# Slow (six full builds): run it before changing flags, compilers or the warning set.
set -euo pipefail
cd "$(dirname "$0")/.."
compilers=(gcc clang)
types=(Debug Release RelWithDebInfo)
for a in "$@"; do
  case "$a" in
    gcc | clang) compilers=("$a") ;;
    Debug | Release | RelWithDebInfo | MinSizeRel) types=("$a") ;;
    *) echo "unknown argument: $a (gcc, clang or a build type)" >&2; exit 2 ;;
  esac
done
bash scripts/deps.sh
failed=()
for c in "${compilers[@]}"; do
  if [ "$c" = gcc ]; then cxx=g++; cc=gcc; else cxx=clang++; cc=clang; fi
  if ! command -v "$cxx" >/dev/null; then echo "skipping $c: $cxx not installed"; continue; fi
  for t in "${types[@]}"; do
    dir="build-$c-$t"
    echo "== $c $t"
    if ! (CXX=$cxx CC=$cc cmake -S . -B "$dir" -DCMAKE_BUILD_TYPE="$t" -DBUSGAME_WERROR=ON >/dev/null &&
      cmake --build "$dir" -j"${BUSGAME_JOBS:-$(nproc)}" >"$dir/build.log" 2>&1); then
      failed+=("$c $t (see $dir/build.log)")
    fi
  done
done
if [ ${#failed[@]} -gt 0 ]; then
  printf 'failed: %s\n' "${failed[@]}" >&2
  exit 1
fi
echo "every build compiled"
