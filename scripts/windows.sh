#!/usr/bin/env bash
# Builds zvp.dll and the firmware files library with mingw-w64 in
# build-windows/ and runs their tests under wine in a private wine prefix
# inside that folder.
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
