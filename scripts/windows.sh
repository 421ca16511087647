#!/usr/bin/env bash
# Builds the Windows programs with mingw-w64 in build-windows/ (zvp.dll, the
# firmware files, the engine and tessaran-cli.exe), runs their tests under
# wine in a private wine prefix inside that folder, and makes the zip.
# The runs of tessaran-cli.exe against zvp-sim are driven by a Linux test
# program, built first in the Linux build folder build/.
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
dir="$top/build-windows"
linux="$top/build"
jobs="${TESSARAN_JOBS:-2}"

export WINEPREFIX="$dir/wineprefix"
export WINEDEBUG=-all
export WINEDLLOVERRIDES="mscoree,mshtml="   # no .NET or Gecko prompts

if [ ! -f "$linux/CMakeCache.txt" ]; then
  cmake -S "$top" -B "$linux" -G Ninja >/dev/null
fi
cmake --build "$linux" -j "$jobs" --target cli_wine_tests

if [ ! -f "$WINEPREFIX/system.reg" ]; then
  mkdir -p "$dir"
  wineboot -i >/dev/null 2>&1
  wineserver -w
fi

cmake -S "$top" -B "$dir" -G Ninja -DCMAKE_BUILD_TYPE=Release \
  -DCMAKE_TOOLCHAIN_FILE="$top/cmake/mingw-w64-x86_64.cmake" \
  -DTESSARAN_WINE_TESTS="$linux/tests/tools/tessaran-cli/cli_wine_tests" >/dev/null
cmake --build "$dir" -j "$jobs"

# A wine program now and then loses its wine server as it starts ("wine
# client error ... Connection reset by peer") when the previous program's
# server is just shutting down: a test that fails is run once more.
ctest --test-dir "$dir" --output-on-failure -j "$jobs" --repeat until-pass:2

(cd "$dir" && cpack -G ZIP >/dev/null)
zip="$dir/tessaran-$(sed -n 's/^CMAKE_PROJECT_VERSION:STATIC=//p' "$dir/CMakeCache.txt")-windows-x86_64.zip"
# The zip holds the programs, the library's import library and header.
listing="$(cmake -E tar tf "$zip")"
for file in bin/tessaran-cli.exe bin/zvp.dll lib/zvp.lib include/zvp.h; do
  if ! grep -q "/$file\$" <<<"$listing"; then
    echo "windows.sh: $file is missing from $zip" >&2
    exit 1
  fi
done
echo "$zip"
