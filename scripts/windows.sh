#!/usr/bin/env bash
# Builds the Windows programs and zvp.dll with mingw-w64 in build-windows/,
# runs their tests under wine in a private wine prefix inside that folder,
# and makes the zip of the Windows programs. The end-to-end tests need the
# Linux stand-in target, built in build/ by scripts/build.sh.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
dir="$top/build-windows"
jobs="${TESSARAN_JOBS:-2}"

export WINEPREFIX="$dir/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no .NET or Gecko prompts

cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" >/dev/null
cmake --build "$dir" -j "$jobs"

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi

ctest --test-dir "$dir" --output-on-failure -j "$jobs"
