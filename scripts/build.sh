#!/usr/bin/env bash
# Configures and builds into build/ (or build-sanitize/ with TESSARAN_SANITIZE=1).
set -euo pipefail
top="$(cd "$(dirname "$0")/.." && pwd)"
"$top/scripts/setup.sh" >&2
if [ "${TESSARAN_SANITIZE:-0}" = 1 ]; then
  dir="$top/build-sanitize"; extra=(-DTESSARAN_SANITIZE=ON -DCMAKE_BUILD_TYPE=Debug)
else
  dir="$top/build"; extra=()
fi
cmake -S "$top" -B "$dir" -G Ninja "${extra[@]}" >&2
cmake --build "$dir" -j "$(nproc)" >&2
echo "$dir"
